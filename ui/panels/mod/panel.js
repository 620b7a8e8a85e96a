/** @param {number} percent */
const signedPercent = (percent) => `${signed(point(percent))} %`;

/** @param {Scene} scene */
function resonantFeedbackText({ p }) {
  const [set, resonant] = [MOD.feedback.read(p), 100 * resonantFeedback(p)];
  return Math.abs(resonant - set) > 0.5 ? `${signedPercent(set)} → ${signedPercent(resonant)}` : signedPercent(set);
}

/** @param {Scene} scene */
const spreadAngleText = ({ p }) => `${MOD.spread.text(p)} · ${point(180 * MOD.spread.position(p))}°`;

/**
 * What differs between the three effects.
 * @typedef {object} ModEffect
 * @property {{ title: string, flag: string, axes: Insets }} scope
 * @property {(plot: Plot, scene: Scene, lfos: number[]) => void} draw
 * @property {string} manualLabel
 * @property {Record<"tag" | "depth" | "manual" | "feedback" | "spread", (scene: Scene) => string>} texts
 * @property {[string, Choice]} [variant] a selector of its own
 */

/** @type {Record<string, ModEffect>} */
const MOD_EFFECTS = {
  CHORUS: {
    scope: { title: "TARNOVELA · VOICE SCOPE", flag: "MODULATING", axes: RULER_ONLY },
    draw: drawChorusVoices,
    manualLabel: "Delay",
    variant: ["MODE", MOD.chorusMode],
    texts: {
      tag: ({ p }) => (isEnsemble(p) ? "ENSEMBLE" : "VOX·DOUBLE"),
      depth: (scene) => `${MOD.depth.text(scene.p)} · ${comma(chorusCents(scene), 1)} ct`,
      manual: ({ p }) => `${comma(1000 * chorusBaseSeconds(p), 1)} ms`,
      feedback: ({ p }) => `${signedPercent(MOD.feedback.read(p))} (×½)`,
      spread: ({ p }) => MOD.spread.text(p),
    },
  },
  FLANGER: {
    scope: { title: "TARNOVELA · COMB SCOPE", flag: "SWEEPING", axes: AXES },
    draw: drawComb,
    manualLabel: "Delay",
    texts: {
      tag: () => "JET·COMB",
      depth: ({ p }) => MOD.depth.text(p),
      manual: ({ p }) => `${comma(1000 * flangerDelaySeconds(p), 2)} ms`,
      feedback: resonantFeedbackText,
      spread: spreadAngleText,
    },
  },
  PHASER: {
    scope: { title: "TARNOVELA · NOTCH SCOPE", flag: "SWEEPING", axes: AXES },
    draw: drawNotches,
    manualLabel: "Center",
    variant: ["NOTCHES", MOD.notches],
    texts: {
      tag: ({ p }) => `NOTCH·x${MOD.notches.text(p)}`,
      depth: ({ p }) => `±${comma(PHASER_SWEEP_OCTAVES * MOD.depth.position(p), 1)} oct`,
      manual: ({ p }) => commaFmt.hz(phaserCentreHz(p)),
      feedback: resonantFeedbackText,
      spread: spreadAngleText,
    },
  },
};

/** @param {Scene} scene */
const modEffect = ({ p }) => MOD_EFFECTS[MOD.effect.text(p)];

/** @param {Scene} scene */
function modScreen(scene) {
  const { scope, texts } = modEffect(scene);
  return {
    title: scope.title,
    tag: texts.tag(scene),
    flag: { text: scope.flag, lit: scene.active },
    readouts: readouts({
      RATE: `${comma(modRateHz(scene), 2)} Hz`,
      DEPTH: MOD.depth.text(scene.p),
      SHAPE: MOD.shape.text(scene.p),
      MIX: MOD.mix.text(scene.p),
    }),
  };
}

/** @param {Scene} scene */
function describeModMain(scene) {
  const { app, p } = scene;
  const { texts, manualLabel } = modEffect(scene);
  return {
    title: `PARAMETERS · ${MOD.effect.text(p)}`,
    selectors: [choiceView(app, "EFFECT", MOD.effect), toggleView(app, "TIME", MOD.sync, ["HZ", "BPM"])],
    knobs: [
      scene.knob(modRateKnob(p)),
      scene.knob(MOD.depth, { text: texts.depth(scene) }),
      scene.knob(MOD.mix),
      scene.knob(MOD.manual, { label: manualLabel, text: texts.manual(scene) }),
      scene.knob(MOD.feedback, { text: texts.feedback(scene) }),
    ],
    screen: modScreen(scene),
  };
}

/** @param {Scene} scene */
function describeModCharacter(scene) {
  const { app, p } = scene;
  const { texts, variant } = modEffect(scene);
  return {
    title: `CHARACTER · ${MOD.effect.text(p)}`,
    selectors: [choiceView(app, "SHAPE", MOD.shape), ...(variant ? [choiceView(app, ...variant)] : [])],
    knobs: [scene.knob(MOD.spread, { text: texts.spread(scene) }), ...scene.knobs([MOD.lowCut, MOD.tone])],
    screen: modScreen(scene),
  };
}

/** @param {Plot} screen @param {Scene} scene */
function drawMod(screen, scene) {
  const { scope, draw } = modEffect(scene);
  const [main, side] = screen.inset(scope.axes).split(176);
  const phase = lfoPhase(scene);
  draw(main, scene, lfoPair(scene.p, phase));
  drawLfo(side, scene.p, phase);
}

window.TarnovelaMod = new FramedPanel({
  module: "MOD",
  controls: MOD,
  feed: modFeed,
  firstKnob: modRateKnob,
  describe: bySubView({ MAIN: describeModMain, CHARACTER: describeModCharacter }),
  displays: { main: drawMod },
});
