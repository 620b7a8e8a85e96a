/** @param {any} payload @returns {number | null} */
const readModEvent = ({ on, ph }) => (on === 1 ? ph : null);

const modFeed = new Feed({ event: "tarnovelaMod", Track: latestOf(readModEvent) });

/** In cycles: the engine's phase, carried on between its events, or else the page's own. @param {Scene} scene */
function lfoPhase(scene) {
  const reported = modFeed.track.latest;
  if (reported === null) return modRateHz(scene) * scene.seconds;
  return reported + (modRateHz(scene) * (scene.nowMs - modFeed.arrivedAtMs)) / 1000;
}
