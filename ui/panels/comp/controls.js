/** From here on the compressor is a limiter. */
const INFINITE_RATIO = 99.5;

/** @param {number} ms */
const compTimeText = (ms) => (ms < 1000 ? commaFmt.ms(ms) : `${comma(ms / 1000, 2)} s`);
/** @param {number} ratio */
const ratioText = (ratio) => `${ratio >= INFINITE_RATIO ? "∞" : comma(ratio, ratio < 10 ? 1 : 0)}:1`;

/** The compressor keeps real values, each under its parameter's id.
 * @param {string} id @param {string} label @param {ValueRange} range @param {number} initial
 * @param {Pick<KnobRow, "text" | "unit" | "tip">} texts */
const compKnob = (id, label, range, initial, texts) =>
  new Knob({ id, at: `x.${id}`, label, range, initial, kept: keptAsValue, ...texts });

const IN_DB = { unit: "dB", text: commaFmt.db };
const IN_MS = { unit: "ms", text: compTimeText };

const COMP = moduleControls("COMP", "comp_on", {
  threshold: compKnob("comp_thresh", "Threshold", linearRange(-60, 0), -30, IN_DB),
  ratio: compKnob("comp_ratio", "Ratio", logRange(1, 100), 4, { unit: ":1", text: ratioText }),
  time: compKnob("comp_time", "Atk / Rel", powerRange(0, 1000, 2), 40, {
    ...IN_MS,
    tip: "Attack and release move together · 0 ms gives steps",
  }),
  attack: compKnob("comp_attack", "Attack", logRange(0.1, 200), 10, IN_MS),
  release: compKnob("comp_release", "Release", logRange(5, 2000), 120, IN_MS),
  knee: compKnob("comp_knee", "Knee", linearRange(0, 24), 0, IN_DB),
  lofiHold: compKnob("comp_lofi_hold", "Lo-Fi Hold", logRange(1, 50), 5.33, IN_MS),
  makeup: compKnob("comp_makeup", "Makeup", linearRange(-12, 36), 0, {
    unit: "dB",
    text: (db, p) => (p.mods.COMP.x.comp_autogain ? "AUTO" : `${signed(comma(db, 1), "+")} dB`),
  }),
  mix: compKnob("comp_mix", "Mix", PERCENT, 100, {
    unit: "%",
    text: commaFmt.pct,
    tip: "Parallel compression: 0 % = dry signal",
  }),
  highPass: compKnob("comp_sc_hpf", "SC HPF", logRange(20, 500), 20, {
    unit: "Hz",
    text: fmt.hz,
    tip: "Detector high-pass: the lows don't trigger the compressor",
  }),
  mode: new Choice({ id: "comp_mode", at: "x.comp_mode", names: ["Classic", "Modern"], byName: true, initial: 0 }),
  lofi: new Toggle({ id: "comp_lofi", at: "x.comp_lofi", initial: false }),
  autoGain: new Toggle({ id: "comp_autogain", at: "x.comp_autogain", initial: false }),
});

/** @param {Sound} p */
const isModernComp = (p) => COMP.mode.text(p) === "Modern";

/** The compressor's static curve. @param {Sound} p */
function compLaw(p) {
  const { threshold, ratio, knee, makeup, autoGain } = valuesOf(COMP, p);
  const kneeDb = isModernComp(p) ? knee : 0;
  const slope = ratio >= INFINITE_RATIO ? 0 : 1 / Math.max(1, ratio);
  return {
    thresholdDb: threshold,
    kneeDb,
    makeupDb: autoGain ? -0.5 * threshold * (1 - slope) : makeup,
    /** @param {number} levelDb */
    reductionDb(levelDb) {
      const overDb = levelDb - threshold;
      if (2 * Math.abs(overDb) < kneeDb) return ((slope - 1) * (overDb + kneeDb / 2) ** 2) / (2 * kneeDb);
      return (slope - 1) * Math.max(0, overDb);
    },
  };
}
