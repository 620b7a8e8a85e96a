const EVENT_INTERVAL_MS = 33;
/** The longest stretch that any display shows. A simulation starts this far back, so that its picture is full. */
const LONGEST_HISTORY_MS = 10000;

/** @typedef {{ peakDb: number, rmsDb: number }} MeterReading */

/** @param {number[]} meter @returns {MeterReading} */
const readMeter = ([peakDb, rmsDb] = [SILENCE_DB, SILENCE_DB]) => ({ peakDb, rmsDb });

/**
 * What one stage reports: the plug-in's events while they are fresh, otherwise a simulation. A `Track` takes
 * payloads in, gives their short keys real names and keeps what the display needs. A new one stands for silence.
 * @template {{ take(payload: any, nowMs: number): void }} Track
 */
class Feed {
  arrivedAtMs = -Infinity;
  #simulatedUntilMs = -Infinity;
  #simulating = false;
  #live;
  #simulated;
  #silent;

  /**
   * @param {object} source
   * @param {string} source.event
   * @param {new () => Track} source.Track
   * @param {(seconds: number, scene: Scene) => object} [source.simulate] makes a payload like the event's
   * @param {boolean} [source.hasHistory]
   * @param {number} [source.freshMs]
   */
  constructor(source) {
    this.source = source;
    this.#live = new source.Track();
    this.#simulated = new source.Track();
    this.#silent = new source.Track();
  }

  /** Returns the function that ends the subscription. */
  subscribe() {
    return window.TarnovelaBridge.listen(this.source.event, (payload) => {
      this.arrivedAtMs = performance.now();
      this.#live.take(payload, this.arrivedAtMs);
    });
  }

  get fresh() {
    return performance.now() - this.arrivedAtMs <= (this.source.freshMs ?? 600);
  }

  get track() {
    if (this.fresh) return this.#live;
    return this.#simulating ? this.#simulated : this.#silent;
  }

  /** Brings the simulation up to the scene's moment, if it is needed. @param {Scene} scene */
  advance(scene) {
    const { simulate, hasHistory } = this.source;
    this.#simulating = scene.animated && !this.fresh;
    if (!this.#simulating || !simulate) return;
    const earliestMs = scene.nowMs - (hasHistory ? LONGEST_HISTORY_MS : 0);
    for (let ms = Math.max(earliestMs, this.#simulatedUntilMs + EVENT_INTERVAL_MS); ms <= scene.nowMs;) {
      this.#simulated.take(simulate(ms / 1000, scene), ms);
      this.#simulatedUntilMs = ms;
      ms += EVENT_INTERVAL_MS;
    }
  }
}

/** A track that keeps only the newest payload. `read` must take an empty one for silence.
 * @template Reading @param {(payload: any) => Reading} read */
const latestOf = (read) =>
  class {
    latest = read({});

    /** @param {any} payload */
    take(payload) {
      this.latest = read(payload);
    }
  };

/** Cuts time into equal steps, so that a history scrolls evenly however irregularly the events come. */
class StepClock {
  /** @type {number | undefined} */
  #lastStep;

  /** @param {number} stepMs @param {number} limit the most steps to report after a long pause */
  constructor(stepMs, limit) {
    this.stepMs = stepMs;
    this.limit = limit;
  }

  /** How many steps have ended since the last call. @param {number} nowMs */
  stepsUntil(nowMs) {
    const step = Math.floor(nowMs / this.stepMs);
    const ended = step - (this.#lastStep ?? step);
    this.#lastStep = step;
    return clamp(ended, 0, this.limit);
  }
}
