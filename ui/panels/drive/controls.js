/** @param {string} text */
const driveHelp = (text) => `${text} · drag (Shift = fine) · wheel · double-click = reset`;

/** @param {number} percent */
function driveToneText(percent) {
  if (Math.abs(percent) < 0.5) return "NEUTRAL";
  return `${percent < 0 ? "DARK" : "BRIGHT"} ${commaFmt.pct(Math.abs(percent))}`;
}

const DRIVE = moduleControls("DRIVE", "drive_on", {
  amount: percentKnob({
    id: "drive_amount",
    at: "v.0",
    label: "Drive",
    initial: 30,
    text: commaFmt.pct,
    tip: driveHelp("How much it saturates. Low: warm (even); high: aggressive (odd). The level is compensated"),
  }),
  tone: percentKnob({
    id: "drive_tone",
    at: "v.1",
    label: "Tone",
    range: linearRange(-100, 100),
    initial: 0,
    text: driveToneText,
    tip: driveHelp("Which band gets saturated: dark = lows and mids, bright = mids and highs. The rest passes clean"),
  }),
  mix: percentKnob({
    id: "drive_mix",
    at: "v.2",
    label: "Mix",
    initial: 100,
    text: commaFmt.pct,
    tip: driveHelp("Original ↔ saturated, phase-aligned (works in parallel)"),
  }),
});
