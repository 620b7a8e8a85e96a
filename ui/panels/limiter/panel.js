/** @param {Scene} scene */
function describeLimiter(scene) {
  const { p } = scene;
  const { reductionDb, truePeakDb } = limiterFeed.track;
  return {
    title: "PARAMETERS · LIMIT",
    note: "No peak passes the ceiling. Raise the input to bring the voice up against it.",
    legend: legendView({ IN: LIGHT.dim, OUT: LIGHT.blue, GR: LIGHT.coral, CEILING: LIGHT.amber }),
    knobs: scene.knobs([LIMITER.ceiling, LIMITER.release, LIMITER.input]),
    screen: {
      title: "TARNOVELA · PEAK SCOPE",
      flag: { text: "LIMITING", lit: reductionDb > 0.5 },
      readouts: readouts({
        CEILING: LIMITER.ceiling.text(p),
        REL: LIMITER.release.text(p),
        GAIN: `+${LIMITER.input.text(p)}`,
        GR: `−${fmt.db(reductionDb)}`,
        "TP≈": truePeakDb > -90 ? `${signed(point(truePeakDb, 1), "+")} dB` : "—",
      }),
    },
  };
}

window.TarnovelaLimiter = new FramedPanel({
  module: "LIMIT",
  controls: LIMITER,
  feed: limiterFeed,
  describe: describeLimiter,
  displays: { main: drawLimiter },
});
