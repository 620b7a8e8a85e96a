/** @param {Scene} scene */
function describeDouble(scene) {
  const { p } = scene;
  const { delaysMs, detunesCents } = doubleVoices(p);
  const { intensity, width } = valuesOf(DOUBLE, p);
  return {
    title: "PARAMETERS · DOUBLE",
    note: "Two copies of the voice, each a little late and a little out of tune, placed to either side.",
    legend: legendView({ DRY: LIGHT.blue, "COPY A": LIGHT.cyan, "COPY B": LIGHT.coral }),
    knobs: scene.knobs([DOUBLE.intensity, DOUBLE.width, DOUBLE.tightness]),
    screen: {
      title: "TARNOVELA · DOUBLE SCOPE",
      tag: "ADT·x2",
      flag: { text: "DOUBLING", lit: scene.active && intensity >= 0.5 },
      readouts: readouts({
        INT: fmt.pct(intensity),
        WIDTH: fmt.pct(width),
        DLY: doubleDelaysText(delaysMs),
        DETUNE: `${detunesCents.map((cents) => signed(comma(cents, 1))).join("/")} ct`,
      }),
    },
  };
}

window.TarnovelaDouble = new FramedPanel({
  module: "DOUBLE",
  controls: DOUBLE,
  feed: doubleFeed,
  describe: describeDouble,
  displays: { main: drawDouble },
});
