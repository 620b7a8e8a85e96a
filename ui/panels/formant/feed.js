const FORMANT_AXIS = logRange(100, 8000);
const FORMANT_POINTS = 96;
const NO_VOICE_DB = -95;

/** @param {any} payload */
const readFormantEvent = ({ i, o, l, f0 = 0, harm = [], spec = [], ei = [], eo = [], fi = [] }) => ({
  input: readMeter(i),
  output: readMeter(o),
  latencySamples: /** @type {number | undefined} */ (l),
  fundamentalHz: /** @type {number} */ (f0),
  harmonicsDb: /** @type {number[]} */ (harm),
  spectrumDb: /** @type {number[]} */ (spec),
  inputEnvelopeDb: /** @type {number[]} */ (ei),
  outputEnvelopeDb: /** @type {number[]} */ (eo),
  formantsHz: /** @type {number[]} */ (fi),
});

/** @param {number} seconds @param {Scene} scene */
function simulateFormant(seconds, { p }) {
  const vowel = Math.sin(0.8 * seconds);
  const fi = [560 + 140 * vowel, 1450 - 300 * vowel, 2600, 3600];
  const envelopeDb = (/** @type {number} */ hz) => {
    const resonances = fi.map((formant, n) => 0.55 ** n / Math.hypot(1, (7 + 3 * n) * Math.log(hz / formant)));
    return gainToDb(Math.hypot(...resonances)) - 24 - hz / 700;
  };
  const shiftedDb = (/** @type {number} */ hz) => envelopeDb(hz / formantRatio(p));
  const axisHz = times(FORMANT_POINTS, (i) => FORMANT_AXIS.real(i / (FORMANT_POINTS - 1)));
  const f0 = 165 + 6 * Math.sin(2.1 * seconds);
  const meter = simulatedMeter(-12 + 3 * Math.sin(3 * seconds));
  const harm = times(48, (k) => shiftedDb((k + 1) * f0));
  return { i: meter, o: meter, f0, harm, ei: axisHz.map(envelopeDb), eo: axisHz.map(shiftedDb), fi };
}

const formantFeed = new Feed({
  event: "tarnovelaFormant",
  Track: latestOf(readFormantEvent),
  simulate: simulateFormant,
});
