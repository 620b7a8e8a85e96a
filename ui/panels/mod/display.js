const MOD_RULER = frequencyMarks(AUDIBLE_HZ, [100, 1000, 10000]);
const PHASER_Q = 0.6;

/** The left and the right channel's LFO (−1..1). @param {Sound} p @param {number} phase */
const lfoPair = (p, phase) => [0, MOD.spread.position(p) / 2].map((offset) => lfoShapeOf(p).wave(phase + offset));

/** @param {Plot} plot @param {Scene} scene @param {number[]} lfos */
function drawChorusVoices(plot, { p }, lfos) {
  const wave = (/** @type {number} */ lateCycles, /** @type {number} */ level) =>
    sampleCurve(241, (u) => 0.5 + 0.42 * level * Math.sin(Math.PI * u) ** 0.6 * vowelWave(4 * u - lateCycles));
  plot.graticule(8, 4);
  plot.caption("DRY + 2 VOICES", 0);
  [LIGHT.cyan, LIGHT.coral].forEach((color, voice) => {
    const lateCycles = (voice + 1) * 9 * chorusBaseSeconds(p) + 0.25 * MOD.depth.position(p) * lfos[voice];
    plot.trace(wave(lateCycles, lerp(0.3, 1, Math.sqrt(MOD.mix.position(p)))), { color, alpha: 0.85, width: 1.5 });
  });
  plot.glow(wave(0, 1));
}

/**
 * The response of the dry signal mixed with a copy that is fed back and lags by `lag` radians at each frequency.
 * @param {Plot} plot @param {Sound} p @param {number[]} lfos @param {(hz: number, lfo: number) => number} lag
 */
function drawSweptResponse(plot, p, lfos, lag) {
  const [wet, feedback] = [Math.min(0.5, MOD.mix.position(p)), resonantFeedback(p)];
  const height = (/** @type {number} */ db) => clamp((db + 24) / 40);
  const magnitude = (/** @type {number} */ angle) => {
    const loop = 1 - 2 * feedback * Math.cos(angle) + feedback ** 2;
    return Math.hypot(1 - wet + (wet * (Math.cos(angle) - feedback)) / loop, (wet * Math.sin(angle)) / loop);
  };
  const step = 1 / plot.width;
  // Where the teeth stand too close to draw, the curve settles to their average instead of flickering.
  const curve = (/** @type {number} */ lfo) =>
    sampleCurve(Math.round(plot.width), (u) => {
      const angle = lag(AUDIBLE_HZ.real(u), lfo);
      const crowding = smoothStep(lag(AUDIBLE_HZ.real(u + step), lfo) - angle - 0.4);
      return height(lerp(gainToDb(magnitude(angle)), gainToDb(magnitude(Math.PI / 2)), crowding));
    });
  const [left, right] = lfos.map(curve);
  plot.ruler(MOD_RULER);
  plot.scale(decibelMarks(height, [12, 0, -12, -24]));
  plot.trace(right, { color: LIGHT.coral, alpha: 0.5 });
  plot.area(left, 0);
  plot.glow(left);
}

/** @param {Plot} plot @param {Scene} scene @param {number[]} lfos */
function drawComb(plot, { p }, lfos) {
  const [delaySeconds, depth] = [flangerDelaySeconds(p), MOD.depth.position(p)];
  drawSweptResponse(plot, p, lfos, (hz, lfo) => TURN * hz * delaySeconds * 64 ** ((-depth * (lfo + 1)) / 2));
}

/** @param {Plot} plot @param {Scene} scene @param {number[]} lfos */
function drawNotches(plot, { p }, lfos) {
  const [centreHz, depth, notches] = [phaserCentreHz(p), MOD.depth.position(p), MOD.notches.read(p) + 1];
  drawSweptResponse(plot, p, lfos, (hz, lfo) => {
    const w = hz / (centreHz * 2 ** (PHASER_SWEEP_OCTAVES * depth * lfo));
    return 2 * notches * Math.atan2(w / PHASER_Q, 1 - w * w);
  });
}

/** @param {Plot} plot @param {Sound} p @param {number} phase */
function drawLfo(plot, p, phase) {
  const height = (/** @type {number} */ at) => 0.5 + lerp(0.1, 0.42, MOD.depth.position(p)) * lfoShapeOf(p).wave(at);
  plot.graticule(4, 4);
  plot.caption("LFO", 0);
  plot.glow(sampleCurve(97, height), LIGHT.cyan);
  plot.upright(wrap(phase), { color: LIGHT.white, alpha: 0.3 });
  plot.spark([wrap(phase), height(phase)], LIGHT.cyan);
}
