/** @param {number} widthPercent */
const deEssQ = (widthPercent) => 3 * (1 / 6) ** (widthPercent / 100);
/** @param {number} widthPercent */
const deEssOctavesText = (widthPercent) => `${comma((2 / Math.LN2) * Math.asinh(0.5 / deEssQ(widthPercent)), 1)} oct`;

/** @type {{ name: string, prefix: string, filter?: FilterSection["type"] }[]} */
const DE_ESS_MODES = [
  { name: "BELL", prefix: "", filter: "bell" },
  { name: "HIGH BAND", prefix: "FROM ", filter: "highShelf" },
  { name: "FULL", prefix: "DETECTS " },
];

/** @param {Sound} p @returns {(typeof DE_ESS_MODES)[number]} */
const deEssMode = (p) => DE_ESS_MODES[DE_ESS.mode.read(p)];
/** @param {Sound} p */
const isBellDeEss = (p) => deEssMode(p).filter === "bell";

const DE_ESS = moduleControls("DE-ESS", "deess_on", {
  frequency: new Knob({
    id: "deess_freq",
    at: "v.0",
    label: "Frequency",
    range: logRange(2000, 12000),
    initial: 5000,
    text: (hz, p) => deEssMode(p).prefix + commaFmt.hz(hz),
  }),
  reduction: new Knob({
    id: "deess_range",
    at: "v.1",
    label: "Reduction",
    range: linearRange(0, 20),
    initial: 10,
    text: commaFmt.db,
  }),
  width: percentKnob({
    id: "deess_width",
    at: "v.2",
    label: "Width",
    initial: 50,
    text: (percent, p) => (isBellDeEss(p) ? `${fmt.pct(percent)} · ${deEssOctavesText(percent)}` : "BELL ONLY"),
  }),
  threshold: new Knob({
    id: "deess_thresh",
    at: "x.thr",
    label: "Threshold",
    range: linearRange(-30, 0),
    initial: -6,
    text: commaFmt.db,
  }),
  release: new Knob({
    id: "deess_release",
    at: "x.rel",
    label: "Release",
    range: logRange(10, 200),
    initial: 30,
    text: fmt.wholeMs,
  }),
  mode: new Choice({ id: "deess_mode", at: "x.mode", names: DE_ESS_MODES.map(({ name }) => name), initial: 2 }),
});

/** The de-esser's gain in dB at each frequency while it reduces by `depthDb`.
 * @param {Scene} scene @param {number} depthDb @returns {(hz: number) => number} */
function deEssResponse({ p, state }, depthDb) {
  const type = deEssMode(p).filter;
  if (!type) return () => -depthDb;
  const q = isBellDeEss(p) ? deEssQ(DE_ESS.width.read(p)) : Math.SQRT1_2;
  const section = { type, hz: DE_ESS.frequency.read(p), q, gainDb: -depthDb };
  return (hz) => filterResponseDb(section, hz, state.fs);
}

/** The lowest and the highest frequency that the de-esser treats. @param {Scene} scene */
function treatedBandHz(scene) {
  const { frequency, reduction } = valuesOf(DE_ESS, scene.p);
  if (!isBellDeEss(scene.p)) return [frequency, AUDIBLE_HZ.max];
  const depthDb = Math.max(6, reduction);
  const response = deEssResponse(scene, depthDb);
  const cut = times(401, (i) => frequency * 2 ** (i / 50 - 4)).filter((hz) => response(hz) <= -depthDb / 2);
  return [cut.at(0) ?? frequency, cut.at(-1) ?? frequency];
}
