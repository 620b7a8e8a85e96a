// What the engine makes of the knobs, so that the panel can show real times and frequencies.

const PHASER_SWEEP_OCTAVES = 3;

/** @param {Scene} scene */
function modRateHz({ p, state }) {
  const { sync, division, rate } = valuesOf(MOD, p);
  return clamp(sync ? state.bpm / (60 * MOD_DIVISIONS[division].beats) : rate, 0.01, 20);
}

/** @param {Sound} p */
const lfoShapeOf = (p) => LFO_SHAPES[MOD.shape.text(p)];
/** @param {Sound} p */
const isEnsemble = (p) => MOD.chorusMode.text(p) === "ENSEMBLE";
/** @param {Sound} p */
const chorusBaseSeconds = (p) => (isEnsemble(p) ? 0.01 : 0.007) + 0.007 * MOD.manual.position(p);
/** @param {Sound} p */
const flangerDelaySeconds = (p) => 0.0005 * 20 ** MOD.manual.position(p);
/** @param {Sound} p */
const phaserCentreHz = (p) => 150 * 40 ** MOD.manual.position(p);

/** How far the first chorus voice strays in pitch. A slow rate cannot reach the depth, as the delay's swing is capped.
 * @param {Scene} scene */
function chorusCents(scene) {
  const { p } = scene;
  const speed = lfoShapeOf(p).slope * modRateHz(scene);
  const wantedSeconds = (2 ** ((25 * MOD.depth.position(p)) / 1200) - 1) / speed;
  const capSeconds = clamp(chorusBaseSeconds(p) - 0.005, 0, isEnsemble(p) ? 0.0035 : 0.004);
  return 1200 * Math.log2(1 + Math.min(wantedSeconds, capSeconds) * speed);
}

/** Beyond half mix the flanger and the phaser trade their notches for resonance. @param {Sound} p */
function resonantFeedback(p) {
  const feedback = MOD.feedback.read(p) / 100;
  const push = clamp((feedback + 0.025) / 0.025, -1, 1) * 0.45 * Math.max(0, 2 * MOD.mix.position(p) - 1);
  return clamp(feedback + push, -0.9, 0.9);
}
