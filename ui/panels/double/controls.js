/** Each copy's delay at the loosest, the middle and the tightest setting. */
const DOUBLE_DELAYS_MS = [
  [18, 10, 5],
  [28, 16, 8],
];
const DOUBLE_EXTRA_DELAY_MS = 4;

/** @param {number} tightness 0..1 */
const doubleBaseDelaysMs = (tightness) =>
  DOUBLE_DELAYS_MS.map(([loose, middle, tight]) => {
    const ms = tightness < 0.5 ? lerp(loose, middle, 2 * tightness) : lerp(middle, tight, 2 * tightness - 1);
    return ms + DOUBLE_EXTRA_DELAY_MS;
  });

/** @param {number[]} delaysMs */
const doubleDelaysText = (delaysMs) => `${delaysMs.map((ms) => point(ms)).join("/")} ms`;

const DOUBLE = moduleControls("DOUBLE", "double_on", {
  intensity: percentKnob({
    id: "double_amount",
    at: "v.0",
    label: "Intensity",
    initial: 40,
    text: (percent) =>
      percent < 0.5 ? "NO COPIES" : `${fmt.pct(percent)} · ${point(-16 * (1 - percent / 100) ** 1.4)} dB`,
  }),
  width: percentKnob({
    id: "double_width",
    at: "v.1",
    label: "Width",
    initial: 70,
    text: (percent) => (percent < 0.5 ? "CENTER" : commaFmt.pct(percent)),
  }),
  tightness: percentKnob({
    id: "double_tight",
    at: "v.2",
    label: "Tightness",
    initial: 70,
    text: (percent) => `${percent >= 50 ? "TIGHT" : "LOOSE"} · ${doubleDelaysText(doubleBaseDelaysMs(percent / 100))}`,
  }),
});
