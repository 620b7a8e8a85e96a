const LIMITER_FRAMES = 120;
const LIMITER_FRAME_MS = 80;
/** About a second of events. */
const TRUE_PEAKS_KEPT = 30;

class LimiterTrack {
  /** Peaks are linear; the reduction is positive. @type {{ input: number, output: number, reductionDb: number }[]} */
  history = [];
  /** @type {number[]} */
  #truePeaksDb = [];
  #gainDb = 0;

  /** @param {{ h: number[][], g: number, tp?: number }} payload */
  take({ h, g, tp = SILENCE_DB }) {
    const frames = h.map(([input, output, gain]) => ({ input, output, reductionDb: -gainToDb(gain, -120) }));
    appendKeeping(this.history, frames, LIMITER_FRAMES);
    appendKeeping(this.#truePeaksDb, [tp], TRUE_PEAKS_KEPT);
    this.#gainDb = g;
  }

  get reductionDb() {
    return Math.max(0, -this.#gainDb, ...this.history.slice(-5).map(({ reductionDb }) => reductionDb));
  }

  get truePeakDb() {
    return Math.max(SILENCE_DB, ...this.#truePeaksDb);
  }
}

/** @param {number} seconds @param {Scene} scene */
function simulateLimiter(seconds, { p }) {
  const input = 1.3 * simulatedVoice(seconds).peak * dbToGain(LIMITER.input.read(p));
  const output = Math.min(input, dbToGain(LIMITER.ceiling.read(p)));
  const frameEnds = wrap(1000 * seconds, LIMITER_FRAME_MS) < EVENT_INTERVAL_MS;
  return { h: frameEnds ? [[input, output, output / input]] : [], g: gainToDb(output / input), tp: gainToDb(output) };
}

const limiterFeed = new Feed({
  event: "tarnovelaLimiter",
  Track: LimiterTrack,
  simulate: simulateLimiter,
  hasHistory: true,
});
