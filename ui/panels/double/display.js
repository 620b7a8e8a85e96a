const DOUBLE_WINDOW_MS = 60;
const DOUBLE_WAVE_PERIOD_MS = 8;
/** A few cents would not show in 60 ms of a wave. */
const DETUNE_EXAGGERATION = 40;
/** The two copies, with the side of the stereo field and the lane that each takes. */
const DOUBLE_COPIES = [
  { name: "A", color: LIGHT.cyan, side: -1, lane: 0.5 },
  { name: "B", color: LIGHT.coral, side: 1, lane: 1 / 6 },
];
const DOUBLE_DRY_LANE = 5 / 6;

/** @param {Plot} plot @param {Scene} scene @param {DoubleVoices} voices */
function drawDoubleWaves(plot, { p, seconds }, { delaysMs, detunesCents }) {
  /** @param {number} lane @param {number} level @param {number} delayMs @param {number} cents */
  const wave = (lane, level, delayMs, cents) =>
    sampleCurve(241, (u) => {
      const ms = u * DOUBLE_WINDOW_MS - delayMs;
      const cycles = (ms / DOUBLE_WAVE_PERIOD_MS) * 2 ** ((DETUNE_EXAGGERATION * cents) / 1200);
      return lane + 0.14 * level * smoothStep(ms / 5) * vowelWave(cycles - 0.5 * seconds);
    });
  plot.graticule(6, 3);
  plot.caption("DRY + 2 COPIES", 0);
  plot.glow(wave(DOUBLE_DRY_LANE, 1, 0, 0));
  DOUBLE_COPIES.forEach(({ name, color, lane }, i) => {
    const u = delaysMs[i] / DOUBLE_WINDOW_MS;
    plot.glow(wave(lane, Math.sqrt(DOUBLE.intensity.position(p)), delaysMs[i], detunesCents[i]), color);
    plot.upright(u, { color, alpha: 0.5, dash: [2, 4] }, lane, 1);
    plot.label(name, [u, lane], { color, dx: -9, dy: -12 });
  });
}

/** @param {Plot} plot @param {Scene} scene */
function drawStereoField(plot, { p }) {
  /** @param {number} pan −1..1 @returns {Point} */
  const onArc = (pan, reach = 1) => {
    const [angle, radiusPx] = [(pan * Math.PI) / 2, reach * 0.44 * plot.width];
    return [0.5 + (radiusPx * Math.sin(angle)) / plot.width, 0.4 + (radiusPx * Math.cos(angle)) / plot.height];
  };
  for (const reach of [1 / 3, 2 / 3, 1])
    plot.trace(
      times(41, (i) => onArc(i / 20 - 1, reach)),
      reach < 1 ? PEN.grid : PEN.axis,
    );
  plot.trace([onArc(-1), onArc(1)], PEN.axis);
  plot.label("L", onArc(-1), { dy: 16 });
  plot.label("R", onArc(1), { dy: 16 });
  for (const { name, color, side } of [...DOUBLE_COPIES, { name: "DRY", color: LIGHT.blue, side: 0 }]) {
    const pan = side * DOUBLE.width.position(p);
    plot.trace([onArc(0, 0), onArc(pan)], { color, alpha: 0.6, width: 1.25 });
    plot.spark(onArc(pan), color);
    plot.label(name, side ? onArc(pan, 0.78) : onArc(0, 1.18), {
      color,
      dx: 9 * side * (1 - Math.abs(pan)),
      dy: -9 * Math.abs(pan),
    });
  }
  plot.caption("STEREO");
}

/** @param {Plot} plot @param {number} correlation */
function drawCorrelation(plot, correlation) {
  plot.balance(clamp((correlation + 1) / 2), correlation < 0 ? LIGHT.coral : LIGHT.blue);
  plot.label(`CORR ${signed(comma(correlation, 2), "+")}`, [0.5, 0.14], { color: LIGHT.white });
  plot.caption("−1", 0);
  plot.caption("+1", 1);
}

/** @param {Plot} screen @param {Scene} scene */
function drawDouble(screen, scene) {
  const voices = doubleVoices(scene.p);
  const [waves, field] = screen.inset(RULER_ONLY).split(220);
  drawDoubleWaves(waves, scene, voices);
  drawStereoField(field, scene);
  drawCorrelation(field, voices.correlation);
}
