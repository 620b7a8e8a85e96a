const EQ_RANGE_DB = 12;

/** @param {string} id @param {string} at @param {string} label @param {number} initialPosition */
const eqGain = (id, at, label, initialPosition) =>
  new Knob({ id, at, label, initialPosition, range: linearRange(-EQ_RANGE_DB, EQ_RANGE_DB), text: fmt.gain });

/** @param {string} id @param {string} at @param {string} label @param {ValueRange} range @param {number} initial */
const eqFrequency = (id, at, label, range, initial) => new Knob({ id, at, label, range, initial, text: fmt.hz });

/** @param {string} id @param {string} at @param {string} label @param {number} max @param {number} initial */
const eqQ = (id, at, label, max, initial) =>
  new Knob({ id, at, label, range: logRange(0.3, max), initial, text: fmt.q });

const EQ = moduleControls("EQ", "eq_on", {
  lowCut: new Knob({
    id: "eq_lowcut",
    at: "v.0",
    label: "Low cut",
    range: logRange(20, 400),
    initialPosition: 0.35,
    text: fmt.hz,
  }),
  low: eqGain("eq_low_gain", "v.1", "Low", 0.5),
  mid: eqGain("eq_mid_gain", "v.2", "Mid", 0.45),
  midHz: eqFrequency("eq_mid_freq", "v.3", "Mid freq", logRange(200, 5000), 1000),
  high: eqGain("eq_high_gain", "v.4", "High", 0.55),
  air: eqGain("eq_air_gain", "v.5", "Air", 0.6),
  lowHz: eqFrequency("eq_low_freq", "x.v.0", "Low freq", logRange(30, 600), 150),
  lowQ: eqQ("eq_low_q", "x.v.1", "Low Q", 2, Math.SQRT1_2),
  midQ: eqQ("eq_mid_q", "x.v.2", "Mid Q", 8, 1),
  highHz: eqFrequency("eq_high_freq", "x.v.3", "High freq", logRange(1000, 12000), 4000),
  highQ: eqQ("eq_high_q", "x.v.4", "High Q", 2, Math.SQRT1_2),
  airHz: eqFrequency("eq_air_freq", "x.v.5", "Air freq", logRange(5000, 20000), 12000),
  airQ: eqQ("eq_air_q", "x.v.6", "Air Q", 2, 0.5),
  resonance: eqGain("eq_lowcut_res", "x.v.7", "Resonance", 0.5),
});

/** @typedef {{ name: string, type: FilterSection["type"], frequency: Knob, gain: Knob, q?: Knob }} EqBand */

/** The low cut has no Q; its resonance takes the place of the gain. @type {EqBand[]} */
const EQ_BANDS = [
  { name: "LOW CUT", type: "highPass", frequency: EQ.lowCut, gain: EQ.resonance },
  { name: "LOW", type: "lowShelf", frequency: EQ.lowHz, gain: EQ.low, q: EQ.lowQ },
  { name: "MID", type: "bell", frequency: EQ.midHz, gain: EQ.mid, q: EQ.midQ },
  { name: "HIGH", type: "highShelf", frequency: EQ.highHz, gain: EQ.high, q: EQ.highQ },
  { name: "AIR", type: "highShelf", frequency: EQ.airHz, gain: EQ.air, q: EQ.airQ },
];

/** @param {EqBand} band */
const eqKnobsOf = ({ frequency, gain, q }) => (q ? [frequency, gain, q] : [frequency, gain]);

/** A band's frequency, gain and steepness. @param {EqBand} band @param {Sound} p */
const eqBandTexts = ({ frequency, gain, q }, p) => [frequency.text(p), gain.text(p), q?.text(p) ?? "24 dB/oct"];

/** The low cut is a fourth-order Butterworth filter, whose sharper section resonates.
 * @param {EqBand} band @param {Sound} p @returns {FilterSection[]} */
function eqSections({ type, frequency, gain, q }, p) {
  const [hz, gainDb] = [frequency.read(p), gain.read(p)];
  const qs = q ? [q.read(p)] : [0.5411961, 1.30656296 * dbToGain(gainDb)];
  return qs.map((each) => ({ type, hz, q: each, gainDb }));
}
