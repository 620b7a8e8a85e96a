/** Below this much drive the engine fades to the clean signal. */
const CLEAN_DRIVE = 0.05;

/** The engine's saturation. @param {number} drive 0..1 @returns {(x: number) => number} */
function saturation(drive) {
  const power = (2 * drive * drive + 1) ** 4;
  const bias = drive / power;
  const satOdd = (/** @type {number} */ x) => Math.sign(x) * (1 - (1 - Math.abs(x)) ** power);
  return (x) => satOdd(clamp(Math.tanh(x) + bias, -1, 1)) - satOdd(bias);
}

/** The saturation with its fade to clean. @param {Sound} p @returns {(x: number) => number} */
function driveTransfer(p) {
  const drive = DRIVE.amount.position(p);
  const saturate = saturation(drive);
  return (x) => lerp(x, saturate(x), clamp(drive / CLEAN_DRIVE));
}

const COMPENSATION_PROBE = times(480, (i) => dbToGain(-12) * Math.sin((TURN * i) / 480));
/** By thousandths of the drive. @type {number[]} */
const knownCompensationsDb = [];

/** @param {number[]} values */
function variance(values) {
  const centre = mean(values);
  return mean(values.map((x) => (x - centre) ** 2));
}

/** The gain with which the engine brings a sine of ordinary level back to that level. @param {number} drive 0..1 */
function driveCompensationDb(drive) {
  if (drive < CLEAN_DRIVE) return 0;
  const step = Math.round(1000 * drive);
  return (knownCompensationsDb[step] ??=
    10 * Math.log10(variance(COMPENSATION_PROBE) / variance(COMPENSATION_PROBE.map(saturation(step / 1000)))));
}
