const HOME_TAB = "HOME";

/** The modules in the order of the chain. `title` and `keyName` stand in for the id on the panel and in the strip. */
const MODS = [
  { id: "GATE", group: "INPUT", description: "CUTS THE NOISE", title: "GATE / SIDECHAIN", keyName: "GATE / SC" },
  { id: "TUNE", group: "PITCH", description: "PITCH CORRECTION" },
  { id: "FORMANT", group: "PITCH", description: "VOICE COLOR" },
  { id: "EQ", group: "TONE", description: "SHAPES THE TONE" },
  { id: "COMP", group: "TONE", description: "EVENS OUT THE LEVEL" },
  { id: "DE-ESS", group: "TONE", description: "TAMES SIBILANCE" },
  { id: "DRIVE", group: "TONE", description: "HARMONIC SATURATION" },
  { id: "DOUBLE", group: "SPACE", description: "STEREO WIDTH" },
  { id: "MOD", group: "SPACE", description: "MODULATION" },
  { id: "DELAY", group: "SPACE", description: "TAPE ECHOES" },
  { id: "REVERB", group: "SPACE", description: "SPACE AND TAIL" },
  { id: "LIMIT", group: "OUTPUT", description: "CONTROLS PEAKS" },
];

/** The home screen's knobs. Each is the very knob of one module, by its place among the module's main knobs. */
const MACROS = [
  { label: "TUNE", module: "TUNE", knob: 0 },
  { label: "DRIVE", module: "DRIVE", knob: 0 },
  { label: "SPACE", module: "REVERB", knob: 4 },
  { label: "ECHO", module: "DELAY", knob: 3 },
];

/** @param {string} id @param {string} at @param {string} label @param {string} name */
const trimKnob = (id, at, label, name) =>
  new Knob({
    id,
    at,
    label,
    range: linearRange(-24, 24),
    initial: 0,
    text: (db) => `${signed(point(db, 1))} dB`,
    tip: `${name} · double-click = reset`,
  });

/** The controls that belong to no module. */
const GLOBAL = {
  input: trimKnob("g_in", "io.in", "IN", "Input"),
  mix: percentKnob({ id: "g_mix", at: "io.mix", label: "MIX", initial: 100, tip: "Mix · double-click = reset" }),
  output: trimKnob("g_out", "io.out", "OUT", "Output"),
  dose: percentKnob({ id: "g_dose", at: "dose", label: "DOSE", initial: 50 }),
};

/** @param {Component} app @param {string} module */
const toggleModule = (app, module) => app.change((p) => (p.mods[module].on = !p.mods[module].on));
