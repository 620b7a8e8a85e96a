/** @typedef {{ delaysMs: number[], detunesCents: number[], correlation: number }} DoubleVoices */

/** @param {any} payload @returns {DoubleVoices | null} */
const readDoubleEvent = ({ on, a, c, corr }) => (on === 1 ? { delaysMs: a, detunesCents: c, correlation: corr } : null);

const doubleFeed = new Feed({ event: "tarnovelaDouble", Track: latestOf(readDoubleEvent) });

/** The two copies as the engine reports them, or else as the knobs suggest. @param {Sound} p @returns {DoubleVoices} */
function doubleVoices(p) {
  const intensity = DOUBLE.intensity.position(p);
  return (
    doubleFeed.track.latest ?? {
      delaysMs: doubleBaseDelaysMs(DOUBLE.tightness.position(p)),
      detunesCents: [-(1.5 + 14.5 * intensity ** 1.4), 2 + 18 * intensity ** 1.4],
      correlation: 1 - 0.25 * DOUBLE.width.position(p) * clamp(1.5 * intensity),
    }
  );
}
