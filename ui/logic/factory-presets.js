// The factory presets, as parameter values in their own units. A choice may be given by its name on the page.

/** @typedef {Record<string, number | boolean | string>} ParameterValues */

const ALWAYS_ON = ["GATE", "TUNE", "FORMANT", "EQ", "COMP", "LIMIT"];

/** @type {ParameterValues[]} */
const SHARED_STAGES = [
  { gate_threshold: -60, sc_depth: 0 },
  { tune_key: "C#", tune_scale: "Major", tune_mode: "LIVE" },
  { comp_mode: "Modern", comp_thresh: -24, comp_ratio: 3.5, comp_knee: 8, comp_attack: 8, comp_release: 110 },
  { comp_sc_hpf: 90, comp_makeup: 5 },
  { deess_mode: "HIGH BAND", rev_mode: "PLATE", limiter_ceiling: -1 },
];

/** @param {string} name @param {string[]} alsoOn @param {ParameterValues[]} stages @returns {Preset} */
function factoryPreset(name, alsoOn, stages) {
  const p = build(BASE);
  for (const { id } of MODS) p.mods[id].on = ALWAYS_ON.includes(id) || alsoOn.includes(id);
  for (const [id, value] of Object.entries(Object.assign({}, ...SHARED_STAGES, ...stages))) {
    const control = CONTROLS_BY_ID[id];
    control.write(p, control instanceof Choice && typeof value === "string" ? control.names.indexOf(value) : value);
  }
  return { name, p };
}

const FACTORY_PRESETS = [
  // Wide and glossy: a gentle tune under a full doubler, an ensemble chorus and a medium plate.
  factoryPreset(
    "Chorus Drip",
    ["DOUBLE", "MOD", "REVERB"],
    [
      { tune_amount: 85, tune_retune: 28, tune_humanize: 20 },
      { eq_lowcut: 90, eq_low_gain: -1, eq_mid_gain: -2, eq_mid_freq: 420, eq_high_gain: 2, eq_air_gain: 4 },
      { double_amount: 100, double_width: 90, double_tight: 60 },
      { mod_type: "CHORUS", mod_chorus_mode: "ENSEMBLE", mod_rate: 0.7, mod_depth: 50, mod_mix: 35, mod_lowcut: 180 },
      { rev_size: 55, rev_decay: 1.8, rev_predelay: 30, rev_damp: 30, rev_mix: 20 },
    ],
  ),
  // Big and close: a lowered, hard-tuned voice, driven dark, with a slow flanger and a short slap.
  factoryPreset(
    "Heavy",
    ["DRIVE", "MOD", "DELAY"],
    [
      { tune_amount: 100, tune_retune: 0, formant_shift: -2.5 },
      { eq_lowcut: 55, eq_low_gain: 2, eq_mid_gain: 1.5, eq_mid_freq: 1400, eq_high_gain: 1, eq_air_gain: 0 },
      { drive_amount: 70, drive_tone: -15, drive_mix: 75 },
      { mod_type: "FLANGER", mod_rate: 0.15, mod_depth: 45, mod_mix: 24, mod_feedback: 25, mod_spread: 40 },
      { dly_sync: false, dly_time: 110, dly_fb: 18, dly_hicut: 3000, dly_lowcut: 160, dly_mix: 17 },
    ],
  ),
  // Bright and forward: a lifted, hard-tuned voice with a sheen of parallel drive and a small, light plate.
  factoryPreset(
    "Lumo",
    ["DE-ESS", "DRIVE", "REVERB"],
    [
      { tune_amount: 100, tune_retune: 0, tune_humanize: 15, formant_shift: 1.5 },
      { eq_lowcut: 130, eq_low_gain: -2.5, eq_mid_gain: 2, eq_mid_freq: 2600, eq_high_gain: 3, eq_air_gain: 5.5 },
      { deess_freq: 6000, deess_range: 9, deess_thresh: -8 },
      { drive_amount: 85, drive_tone: 40, drive_mix: 22 },
      { rev_size: 35, rev_decay: 1.1, rev_predelay: 18, rev_damp: 15, rev_tone: 62, rev_mix: 17 },
    ],
  ),
  // Dry and natural: the starting point for a mix that brings its own effects.
  factoryPreset(
    "Vapor",
    ["DE-ESS"],
    [
      { tune_amount: 90, tune_retune: 18, tune_humanize: 30 },
      { eq_lowcut: 80, eq_low_gain: 0, eq_mid_gain: -1.5, eq_mid_freq: 350, eq_high_gain: 1, eq_air_gain: 3 },
      { deess_freq: 5500, deess_range: 8, deess_thresh: -8 },
    ],
  ),
  // Restless: a gritty mid-range, a deep flanger, and dotted echoes that cross from side to side.
  factoryPreset(
    "Riptide",
    ["DRIVE", "MOD", "DELAY", "REVERB"],
    [
      { tune_amount: 100, tune_retune: 10 },
      { eq_lowcut: 170, eq_low_gain: -3, eq_mid_gain: 4, eq_mid_freq: 1700, eq_high_gain: 1, eq_air_gain: -1 },
      { drive_amount: 55, drive_tone: 15, drive_mix: 70 },
      { mod_type: "FLANGER", mod_rate: 0.3, mod_depth: 80, mod_mix: 42, mod_feedback: 55, mod_manual: 60 },
      { dly_stereo: "PING-PONG", dly_fb: 48, dly_hicut: 5000, dly_lowcut: 250, dly_wow: 25, dly_mix: 26 },
      { rev_size: 60, rev_decay: 1.7, rev_predelay: 25, rev_damp: 35, rev_mix: 15 },
    ],
  ),
  // Dark and far away: a slow chorus, worn quarter-note echoes that duck under the voice, and a long plate.
  factoryPreset(
    "NightEngine",
    ["DE-ESS", "MOD", "DELAY", "REVERB"],
    [
      { tune_amount: 95, tune_retune: 14, tune_humanize: 10, formant_shift: -1 },
      { eq_lowcut: 75, eq_low_gain: 1.5, eq_mid_gain: -3, eq_mid_freq: 900, eq_high_gain: -2.5, eq_air_gain: 0 },
      { deess_freq: 5000, deess_range: 11, deess_thresh: -10 },
      { mod_type: "CHORUS", mod_rate: 0.3, mod_depth: 45, mod_mix: 28, mod_tone: 40 },
      { dly_div: 8, dly_fb: 52, dly_hicut: 2400, dly_lowcut: 200, dly_age: 50, dly_duck: 45, dly_mix: 24 },
      { rev_size: 88, rev_decay: 4.5, rev_predelay: 70, rev_damp: 55, rev_tone: 40, rev_mix: 30 },
    ],
  ),
];
