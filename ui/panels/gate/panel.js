const PUMP_THUMBNAILS = Object.values(PUMP_SHAPES).map((shape) => {
  const points = sampleCurve(97, (t) => shape(Math.min(t, 0.9999))).map(([t, level]) => `${48 * t},${18 - 18 * level}`);
  const curve = React.createElement("polyline", { points: points.join(" ") });
  return { thumbnail: React.createElement("svg", { viewBox: "0 0 48 18" }, curve) };
});

/** @param {Scene} scene */
function gateFlag({ on }) {
  if (!on) return { text: "BYPASS" };
  if (!gateFeed.fresh) return { text: "DETECTOR" };
  return { text: gateFeed.track.open ? "OPEN" : "CLOSED", lit: gateFeed.track.open };
}

/** @param {Scene} scene */
const describeGateDetector = (scene) => ({
  title: "NOISE GATE",
  note: "Everything below the line is muted. Set it just above the noise between phrases.",
  legend: legendView({ LEVEL: LIGHT.blue, THRESHOLD: LIGHT.amber, OPEN: LIGHT.cyan }),
  knobs: [scene.knob(GATE.threshold, { large: true })],
  screen: {
    title: "TARNOVELA · GATE SCOPE",
    flag: gateFlag(scene),
    readouts: readouts({ THRESHOLD: GATE.threshold.text(scene.p), OPEN: fmt.pct(gateFeed.track.openPercent) }),
  },
});

/** One width of the display is one cycle. @param {Component} app @param {PointerEvent} event */
function dragPumpOffset(app, event) {
  const start = GATE.offset.read(app.state.p);
  const cyclePx = Plot.of("main").inset(AXES).width * app.state.size;
  app.gestures.drag(event, GATE.offset.gestureIds, (p, right) => GATE.offset.write(p, start + (100 * right) / cyclePx));
}

/** @param {Scene} scene */
function describePump(scene) {
  const { app, p, state } = scene;
  const { bpm } = gateFeed.track.pump;
  const resetOffset = () => app.change((next) => GATE.offset.reset(next));
  return {
    title: "SIDECHAIN PUMP",
    selectors: [
      choiceView(app, "RATE", GATE.rate),
      choiceView(
        app,
        "TRIGGER",
        GATE.trigger,
        Object.values(PUMP_TRIGGER_TIPS).map((tip) => ({ tip })),
      ),
    ],
    offset: { text: GATE.offset.text(p), reset: resetOffset },
    knobs: [scene.knob(GATE.depth, { large: true })],
    shapes: choiceView(app, "SHAPE", GATE.shape, PUMP_THUMBNAILS),
    screen: {
      title: "TARNOVELA · PUMP SCOPE",
      tag: `${GATE.rate.text(p)} · ${point(bpm > 1 ? bpm : state.bpm)} BPM`,
      readouts: readouts({ SHAPE: GATE.shape.text(p), DEPTH: GATE.depth.text(p), OFFSET: GATE.offset.text(p) }),
      cursor: "ew-resize",
      press: (/** @type {PointerEvent} */ event) => dragPumpOffset(app, event),
      reset: resetOffset,
    },
  };
}

window.TarnovelaGate = new FramedPanel({
  module: "GATE",
  controls: GATE,
  feed: gateFeed,
  describe: bySubView({ DETECTOR: describeGateDetector, SIDECHAIN: describePump }),
  displays: { main: (plot, scene) => [drawGateDetector, drawPump][scene.subView](plot, scene) },
});
