const METERS_FRESH_MS = 1000;
const PEAK_FALL_PER_TICK = 1.6 / 60;
const FULL_REDUCTION_DB = 12;

/** @type {Levels} */
const SILENT_LEVELS = { i: 0, o: 0, g: 0, r: 0, w: 0, sc: [] };

/** @param {number} seconds */
function simulateMeters(seconds) {
  const { peak, peakDb } = simulatedVoice(seconds);
  const sample = (/** @type {number} */ i) => {
    const [frame, side] = [i >> 1, i % 2 ? -1 : 1];
    return peak * (vowelWave(frame / 41 + seconds) + 0.3 * side * Math.sin(frame / 5.3 + 2 * seconds));
  };
  return {
    i: simulatedMeter(peakDb - 3),
    o: simulatedMeter(peakDb),
    g: -6 * peak,
    w: 0.4 * peak,
    s: times(256, sample),
  };
}

/** Holds the extremes of the meter events between two ticks, and turns them into smooth display values. */
class GlobalMeters {
  #arrivedAtMs = -Infinity;
  #held = GlobalMeters.#nothingHeld();
  #latest = { rmsDb: SILENCE_DB, width: 0, samples: /** @type {number[]} */ ([]) };

  static #nothingHeld() {
    return { inputDb: SILENCE_DB, outputDb: SILENCE_DB, reductionDb: 0 };
  }

  /** @param {any} payload */
  receive(payload) {
    this.#arrivedAtMs = performance.now();
    this.#take(payload);
  }

  /** @param {Levels} previous @param {boolean} maySimulate @returns {Levels} */
  next(previous, maySimulate) {
    if (performance.now() - this.#arrivedAtMs > METERS_FRESH_MS) {
      if (!maySimulate) return SILENT_LEVELS;
      this.#take(simulateMeters(performance.now() / 1000));
    }
    const { inputDb, outputDb, reductionDb } = this.#held;
    this.#held = GlobalMeters.#nothingHeld();
    return {
      i: Math.max(dbN(inputDb), previous.i - PEAK_FALL_PER_TICK),
      o: Math.max(dbN(outputDb), previous.o - PEAK_FALL_PER_TICK),
      g: Math.max(clamp(-reductionDb / FULL_REDUCTION_DB), 0.8 * previous.g),
      r: dbN(this.#latest.rmsDb),
      w: lerp(previous.w, this.#latest.width, 0.5),
      sc: this.#latest.samples,
    };
  }

  /** @param {{ i: number[], o: number[], g: number, w: number, s: number[] }} payload */
  #take({ i, o, g, w, s }) {
    const { inputDb, outputDb, reductionDb } = this.#held;
    this.#held = {
      inputDb: Math.max(inputDb, readMeter(i).peakDb),
      outputDb: Math.max(outputDb, readMeter(o).peakDb),
      reductionDb: Math.min(reductionDb, g),
    };
    this.#latest = { rmsDb: readMeter(o).rmsDb, width: w, samples: s };
  }
}
