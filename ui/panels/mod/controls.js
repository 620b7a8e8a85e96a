const MOD_DIVISIONS = divisionsNamed("1/16 1/8T 1/8 1/8D 1/4T 1/4 1/4D 1/2 1/2D 1/1 2/1 4/1 8/1".split(" "));

/** Each wave (−1..1) by its phase in cycles, with its steepest slope per cycle.
 * @type {Record<string, { wave: (phase: number) => number, slope: number }>} */
const LFO_SHAPES = {
  SINE: { wave: (phase) => Math.sin(TURN * phase), slope: TURN },
  TRIANGLE: { wave: (phase) => 1 - 4 * Math.abs(wrap(phase + 0.25) - 0.5), slope: 4 },
  OPTICAL: { wave: (phase) => (Math.sin(TURN * phase) + 1) ** 2 / 2 - 1, slope: TURN * 1.299038105676658 },
};

// What Depth, Manual and Feedback mean depends on the effect, so the panel words them.
const MOD = moduleControls("MOD", "mod_on", {
  rate: new Knob({
    id: "mod_rate",
    at: "v.0",
    label: "Rate",
    range: logRange(0.05, 10),
    initial: 0.6,
    text: (hz) => `${comma(hz, 2)} Hz`,
  }),
  depth: percentKnob({ id: "mod_depth", at: "v.1", label: "Depth", initial: 40 }),
  mix: percentKnob({ id: "mod_mix", at: "v.2", label: "Mix", initial: 30 }),
  manual: percentKnob({ id: "mod_manual", at: "x.k.manual", label: "Manual", initial: 50 }),
  feedback: percentKnob({
    id: "mod_feedback",
    at: "x.k.fb",
    label: "Feedback",
    range: linearRange(-90, 90),
    initial: 0,
  }),
  spread: percentKnob({ id: "mod_spread", at: "x.k.spread", label: "Stereo", initial: 100, text: commaFmt.pct }),
  lowCut: new Knob({
    id: "mod_lowcut",
    at: "x.k.lowcut",
    label: "Low Cut",
    range: logRange(20, 1000),
    initial: 80,
    text: commaFmt.hz,
  }),
  tone: percentKnob({
    id: "mod_tone",
    at: "x.k.tone",
    label: "Tone",
    initial: 0,
    text: (percent) => (percent < 0.5 ? "OPEN" : commaFmt.hz(20000 * 0.1 ** (percent / 100))),
  }),
  division: divisionKnob(
    { id: "mod_div", at: "x.div", label: "Division", initial: 9, kept: keptAsIndex },
    MOD_DIVISIONS,
  ),
  sync: new Toggle({ id: "mod_sync", at: "x.sync", initial: false }),
  effect: new Choice({ id: "mod_type", at: "x.type", names: ["CHORUS", "FLANGER", "PHASER"], initial: 0 }),
  shape: new Choice({ id: "mod_shape", at: "x.shape", names: Object.keys(LFO_SHAPES), initial: 0 }),
  chorusMode: new Choice({ id: "mod_chorus_mode", at: "x.ens", names: ["CLASSIC", "ENSEMBLE"], initial: 0 }),
  notches: new Choice({ id: "mod_notches", at: "x.notches", names: ["1", "2", "3", "4", "5", "6"], initial: 2 }),
});

/** @param {Sound} p */
const modRateKnob = (p) => (MOD.sync.read(p) ? MOD.division : MOD.rate);
