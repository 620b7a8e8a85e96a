const DE_ESS_AXIS = logRange(1000, 20000);
const DE_ESS_BANDS_HZ = times(56, (i) => DE_ESS_AXIS.real((i + 0.5) / 56));

/** @param {any} payload */
const readDeEssEvent = ({ g = 0, r = SILENCE_DB, pre = [], post = [] }) => ({
  reductionDb: Math.max(0, -g),
  relativeLevelDb: r > -99 ? /** @type {number} */ (r) : null,
  inputDb: /** @type {number[]} */ (pre),
  outputDb: /** @type {number[]} */ (post),
});

/** @param {number} seconds @param {Scene} scene */
function simulateDeEss(seconds, scene) {
  const { hiss, peak } = simulatedVoice(seconds);
  const { threshold, reduction } = valuesOf(DE_ESS, scene.p);
  const r = lerp(-26, -1, hiss);
  const depthDb = clamp(2 * (r - threshold), 0, reduction);
  const pre = DE_ESS_BANDS_HZ.map((hz, i) => {
    const vowelDb = -44 + 18 * peak - 0.55 * i + 2 * Math.sin(i + 9 * seconds);
    return vowelDb + 30 * hiss * Math.exp(-2.5 * Math.log2(hz / 7500) ** 2);
  });
  const response = deEssResponse(scene, depthDb);
  return { g: -depthDb, r, pre, post: pre.map((db, i) => db + response(DE_ESS_BANDS_HZ[i])) };
}

const deEssFeed = new Feed({ event: "tarnovelaDeEss", Track: latestOf(readDeEssEvent), simulate: simulateDeEss });
