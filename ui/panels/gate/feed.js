const GATE_HISTORY_POINTS = 150;
const GATE_POINT_MS = 60;
const PUMP_BARS = 124;

class GateTrack {
  /** @type {{ levelDb: number, open: boolean }[]} */
  history = [];
  open = false;
  pump = { phase: -1, bpm: 0, inputDb: /** @type {number[]} */ ([]), outputDb: /** @type {number[]} */ ([]) };
  #clock = new StepClock(GATE_POINT_MS, GATE_HISTORY_POINTS);
  #gathered = { levelDb: SILENCE_DB, open: true };

  /** @param {any} payload @param {number} nowMs */
  take({ d, op, sc }, nowMs) {
    this.open = op === 1;
    this.pump = { phase: sc.ph, bpm: sc.bpm, inputDb: sc.bi, outputDb: sc.bo };
    const point = { levelDb: Math.max(this.#gathered.levelDb, d), open: this.#gathered.open && this.open };
    const steps = this.#clock.stepsUntil(nowMs);
    appendKeeping(this.history, Array(steps).fill(point), GATE_HISTORY_POINTS);
    this.#gathered = steps > 0 ? { levelDb: SILENCE_DB, open: true } : point;
  }

  get openPercent() {
    return (100 * this.history.filter(({ open }) => open).length) / Math.max(1, this.history.length);
  }
}

const SIMULATED_PUMP_INPUT_DB = times(PUMP_BARS, (i) => -15 + 3 * Math.sin(i / 7) - 4 * scatter(i));

/** @param {number} seconds @param {Scene} scene */
function simulateGate(seconds, { p, state, nowMs }) {
  const { peakDb } = simulatedVoice(seconds);
  const gain = pumpGain(p);
  // Only the newest bars are ever seen, so the catching-up of the history goes without.
  const bi = nowMs - 1000 * seconds < 2 * EVENT_INTERVAL_MS ? SIMULATED_PUMP_INPUT_DB : [];
  const bo = bi.map((db, i) => db + gainToDb(gain((i + 0.5) / PUMP_BARS)));
  const ph = wrap((seconds * state.bpm) / 60 / PUMP_RATES[GATE.rate.read(p)].beats);
  return { d: peakDb - 4, op: Number(peakDb - 4 > GATE.threshold.read(p)), sc: { ph, bpm: 0, bi, bo } };
}

const gateFeed = new Feed({ event: "tarnovelaGate", Track: GateTrack, simulate: simulateGate, hasHistory: true });
