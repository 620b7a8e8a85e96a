/** In the order they are waited for: each stage's share of the progress bar, and the message until it is reached. */
const LOADING_STAGES = [
  { name: "props", share: 0.3, message: "STARTING ENGINE" },
  { name: "sync", share: 0.35, message: "LOADING MODULES" },
  { name: "res", share: 0.25, message: "LOADING RESOURCES" },
];
const LOADING_STEP = 0.035;
const LOADING_COUNTER_END = 13;
const SHORTEST_LOADING_MS = 1800;
const LONGEST_LOADING_MS = 8000;
const LOADING_FADE_MS = 400;
/** How long after the loading screen's end the cards are still sliding in. */
const ENTRANCE_MS = 900;

class LoadingScreen {
  #waitingFor = LOADING_STAGES;
  #progress = 0;
  #startedAtMs = performance.now();
  #endedAtMs = Infinity;

  /** @param {string} stage */
  reach(stage) {
    this.#waitingFor = this.#waitingFor.filter(({ name }) => name !== stage);
  }

  skip() {
    this.#endedAtMs = -Infinity;
  }

  /** Whether it, or the entrance that follows it, is on show. */
  get running() {
    return performance.now() - this.#endedAtMs < ENTRANCE_MS;
  }

  advance() {
    const target = this.#waitingFor.reduce((rest, { share }) => rest - share, 1);
    this.#progress = Math.min(target, this.#progress + LOADING_STEP);
    const limitMs = this.#waitingFor.length > 0 ? LONGEST_LOADING_MS : SHORTEST_LOADING_MS;
    const nowMs = performance.now();
    if (nowMs - this.#startedAtMs >= limitMs) this.#endedAtMs = Math.min(this.#endedAtMs, nowMs);
  }

  view() {
    const sinceEndMs = performance.now() - this.#endedAtMs;
    return {
      entering: sinceEndMs >= 0 && this.running,
      loading: sinceEndMs < LOADING_FADE_MS && {
        progress: barFill(this.#progress),
        counter: `${Math.round(LOADING_COUNTER_END * this.#progress)}/${LOADING_COUNTER_END}`,
        message: this.#waitingFor[0]?.message ?? (this.#progress < 1 ? "PREPARING" : "READY"),
      },
    };
  }
}
