// The exact responses of the plug-in's state-variable filters, for the curves of the EQ and the de-esser.

/** @typedef {{ type: keyof typeof FILTER_MAGNITUDES, hz: number, q: number, gainDb: number }} FilterSection */

const FILTER_FLOOR_DB = -240;

/** The analog prototypes at the frequency ratio `w`, with `k` = 1/Q and `a` the square root of the gain.
 * @satisfies {Record<string, (w: number, k: number, a: number) => number>} */
const FILTER_MAGNITUDES = {
  highPass: (w, k) => (w * w) / Math.hypot(1 - w * w, k * w),
  bell: (w, k, a) => Math.hypot(1 - w * w, k * a * w) / Math.hypot(1 - w * w, (k * w) / a),
  lowShelf: (w, k, a) => a * shelfRatio(w, k, a),
  highShelf: (w, k, a) => a / shelfRatio(w, k, a),
};

/** @param {number} w @param {number} k @param {number} a */
function shelfRatio(w, k, a) {
  const damping = k * Math.sqrt(a) * w;
  return Math.hypot(a - w * w, damping) / Math.hypot(1 - a * w * w, damping);
}

/** @param {FilterSection} section @param {number} hz @param {number} sampleRate */
function filterResponseDb(section, hz, sampleRate) {
  const warped = (/** @type {number} */ f) => Math.tan((Math.PI * f) / sampleRate);
  const w = warped(Math.min(hz, 0.4999 * sampleRate)) / warped(clamp(section.hz, 1, 0.49 * sampleRate));
  return gainToDb(FILTER_MAGNITUDES[section.type](w, 1 / section.q, 10 ** (section.gainDb / 40)), FILTER_FLOOR_DB);
}
