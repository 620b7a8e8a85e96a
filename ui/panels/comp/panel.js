const COMP_MODE_TEXTS = [
  { name: "CLASSIC", detail: "RMS · HARD", hint: "RMS · HARD KNEE", timing: "SINGLE ATK/REL" },
  { name: "MODERN", detail: "SOFT · SC", hint: "SOFT KNEE · SIDECHAIN", timing: "SEPARATE ATK · REL" },
];

/** @param {Scene} scene */
function compKnobs(scene) {
  const modern = isModernComp(scene.p);
  /** @param {Knob} knob @param {KnobOptions} [options] */
  const view = (knob, options) => scene.knob(knob, { precise: true, ...options });
  const modernOnly = (/** @type {string} */ tip) => (modern ? {} : { disabled: true, tip });
  return [
    view(COMP.threshold, { large: true }),
    view(COMP.ratio),
    view(COMP.knee, modernOnly("Modern only (Classic = hard knee)")),
    ...(modern ? [view(COMP.attack), view(COMP.release)] : [view(COMP.time)]),
    view(COMP.highPass, modernOnly("Modern only")),
    view(COMP.makeup, { disabled: COMP.autoGain.read(scene.p) }),
    view(COMP.mix),
  ];
}

/** @param {Component} app @param {WheelEvent} event */
function wheelCompThreshold(app, event) {
  const { threshold } = COMP;
  const stepDb = takeWheel(event) * (event.shiftKey ? 0.1 : 1);
  app.gestures.step(threshold.gestureIds, (p) => threshold.write(p, threshold.read(p) + stepDb));
}

/** @param {Scene} scene */
function describeComp(scene) {
  const { app, p, on } = scene;
  const { hint, timing } = COMP_MODE_TEXTS[COMP.mode.read(p)];
  const reductionDb = on ? compFeed.track.reductionDb : 0;
  return {
    title: "PARAMETERS · COMP",
    timing,
    modes: choiceView(app, "MODE", COMP.mode, COMP_MODE_TEXTS).options,
    autoGain: COMP.autoGain.read(p),
    toggleAutoGain: () => app.change((next) => COMP.autoGain.flip(next)),
    knobs: compKnobs(scene),
    curve: {
      ...knobDragging(app, COMP.threshold, {}),
      wheel: (/** @type {WheelEvent} */ event) => wheelCompThreshold(app, event),
    },
    screen: {
      title: "TARNOVELA · DYNAMICS SCOPE",
      tag: hint,
      readouts: readouts({ GR: commaFmt.db(reductionDb) }),
      meters: stageMetersView(compFeed.track),
    },
  };
}

window.TarnovelaComp = new CustomPanel({
  module: "COMP",
  controls: COMP,
  feed: compFeed,
  describe: describeComp,
  displays: { curve: drawCompCurve, history: drawCompHistory },
});
