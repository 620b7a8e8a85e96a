/** @param {number} t @param {number} count @param {number} width */
function pumpPulses(t, count, width) {
  const phase = wrap(t * count);
  return smoothStep(phase / 0.04) * (1 - smoothStep((phase - width) / 0.04));
}

/** The pump's curves: the level (1 is no dip) through one cycle. @type {Record<string, (t: number) => number>} */
const PUMP_SHAPES = {
  Soft: (t) => smoothStep(t / 0.6),
  Fast: (t) => smoothStep(t / 0.28),
  "S-curve": (t) => smoothStep((t - 0.08) / 0.45),
  Expo: (t) => 1 - Math.exp(-7 * t),
  Linear: (t) => clamp(t / 0.8),
  Late: (t) => smoothStep((t - 0.4) / 0.3),
  Cut: (t) => 1 - smoothStep((t - 0.46) / 0.05),
  Gate: (t) => smoothStep((t - 0.06) / 0.05) * (1 - smoothStep((t - 0.6) / 0.05)),
  "Stutter ×4": (t) => pumpPulses(t, 4, 0.5),
  Triplet: (t) => pumpPulses(t, 3, 0.55),
  Ramp: (t) => 1 - 0.95 * t,
  Spike: (t) => (t < 0.12 ? smoothStep(t / 0.12) : 1 - smoothStep((t - 0.12) / 0.6)),
};

const PUMP_RATES = divisionsNamed(["1/8", "1/4", "1/2", "1/1"]);

const PUMP_TRIGGER_TIPS = {
  SYNC: "Repeats at the project tempo",
  MIDI: "Each MIDI note restarts the curve",
  AUDIO: "Each voice hit restarts the curve",
};

const GATE = moduleControls("GATE", "gate_on", {
  threshold: new Knob({
    id: "gate_threshold",
    at: "v.0",
    label: "THRESHOLD",
    range: linearRange(-60, 0),
    initial: -40,
    text: fmt.db,
    tip: "Everything below the line is muted. Drag · double-click = −40 dB",
  }),
  depth: percentKnob({
    id: "sc_depth",
    at: "x.depth",
    label: "DEPTH",
    initial: 0,
    tip: "How much the level drops when the curve closes. Drag · double-click = 0 %",
  }),
  offset: new Knob({
    id: "sc_offset",
    at: "x.offset",
    label: "OFFSET",
    range: linearRange(-50, 50),
    initial: 0,
    kept: (range) => keptAsValue(range, 100),
    text: (percent) => `${percent > 0.4 ? "+" : ""}${point(percent)} %`,
  }),
  rate: new Choice({ id: "sc_rate", at: "x.rate", names: PUMP_RATES.map(({ name }) => name), initial: 1 }),
  trigger: new Choice({ id: "sc_trigger", at: "x.trig", names: Object.keys(PUMP_TRIGGER_TIPS), initial: 0 }),
  shape: new Choice({ id: "sc_shape", at: "x.shape", names: Object.keys(PUMP_SHAPES), initial: 2 }),
});

/** The pump's gain at each place in its cycle. @param {Sound} p @returns {(t: number) => number} */
function pumpGain(p) {
  const { depth, offset } = valuesOf(GATE, p);
  const shape = PUMP_SHAPES[GATE.shape.text(p)];
  return (t) => 1 - (depth / 100) * (1 - shape(wrap(t - offset / 100)));
}
