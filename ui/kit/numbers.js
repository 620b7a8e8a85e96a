const TURN = 2 * Math.PI;
/** The level that the plug-in reports for silence. */
const SILENCE_DB = -100;

/** @param {number} x */
const clamp = (x, min = 0, max = 1) => Math.min(max, Math.max(min, x));
/** @param {number} from @param {number} to @param {number} amount */
const lerp = (from, to, amount) => from + (to - from) * amount;
/** @param {number} x @param {number} period */
const wrap = (x, period = 1) => x - period * Math.floor(x / period);
/** @param {number} db */
const dbToGain = (db) => 10 ** (db / 20);
/** @param {number} gain */
const gainToDb = (gain, floorDb = SILENCE_DB) => Math.max(floorDb, 20 * Math.log10(gain));
/** Where a level stands on a meter from −60 to 0 dB. @param {number} db */
const dbN = (db) => clamp((db + 60) / 60);
/** @param {number[]} values */
const mean = (values) => values.reduce((sum, x) => sum + x, 0) / values.length;

/** @param {number} x */
function smoothStep(x) {
  const c = clamp(x);
  return c * c * (3 - 2 * c);
}

/** Looks random (0..1) but is the same for the same seed, so that a picture holds still. @param {number} seed */
const scatter = (seed) => wrap(Math.sin(seed * 127.1 + 311.7) * 43758.5453);

/** @template T @param {number} count @param {(index: number) => T} make */
function times(count, make) {
  const items = [];
  for (let i = 0; i < count; i++) items.push(make(i));
  return items;
}

/** Adds to a list and drops its oldest items beyond `limit`. @template T @param {T[]} list @param {T[]} items @param {number} limit */
function appendKeeping(list, items, limit) {
  for (const item of items) list.push(item);
  list.splice(0, list.length - limit);
}

/** @param {unknown} value @returns {value is Record<string, any>} */
const isObject = (value) => typeof value === "object" && value !== null && !Array.isArray(value);

/** Reads JSON that came from outside; null when it is not valid. @param {any} text */
function parseJson(text) {
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

/**
 * Maps a position (0..1) to a value and back. `unreal` clamps.
 * @typedef {{ min: number, max: number, real(position: number): number, unreal(value: number): number }} ValueRange
 */

/** @param {number} min @param {number} max @param {number} exponent @returns {ValueRange} */
const powerRange = (min, max, exponent) => ({
  min,
  max,
  real: (position) => lerp(min, max, position ** exponent),
  unreal: (value) => clamp((value - min) / (max - min)) ** (1 / exponent),
});

/** @param {number} min @param {number} max */
const linearRange = (min, max) => powerRange(min, max, 1);

/** @param {number} min @param {number} max @returns {ValueRange} */
const logRange = (min, max) => ({
  min,
  max,
  real: (position) => min * (max / min) ** position,
  unreal: (value) => Math.log(clamp(value, min, max) / min) / Math.log(max / min),
});

/** The indices into a list. @param {unknown[]} list @returns {ValueRange} */
function indexRange(list) {
  const range = linearRange(0, list.length - 1);
  return { ...range, real: (position) => Math.round(range.real(position)) };
}

const PERCENT = linearRange(0, 100);
const AUDIBLE_HZ = logRange(20, 20000);
