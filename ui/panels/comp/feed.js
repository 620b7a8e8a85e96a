const COMP_POINTS_PER_SECOND = 60;
const COMP_HISTORY_POINTS = 4 * COMP_POINTS_PER_SECOND;
const COMP_HELD_POINTS = 1.2 * COMP_POINTS_PER_SECOND;

class CompTrack {
  input = readMeter();
  output = readMeter();
  detectorDb = SILENCE_DB;
  reductionDb = 0;
  /** @type {{ envelope: number, reductionDb: number }[]} */
  history = [];
  #clock = new StepClock(1000 / COMP_POINTS_PER_SECOND, COMP_HISTORY_POINTS);

  /** @param {any} payload @param {number} nowMs */
  take({ i, o, g, l }, nowMs) {
    Object.assign(this, { input: readMeter(i), output: readMeter(o), detectorDb: l, reductionDb: Math.min(0, g) });
    const envelope = clamp(1.4 * dbToGain(this.input.rmsDb));
    const previous = this.history.at(-1) ?? { envelope, reductionDb: 0 };
    // There are more points than events, so the ones between two events glide.
    const steps = this.#clock.stepsUntil(nowMs);
    const points = times(steps, (step) => ({
      envelope: lerp(previous.envelope, envelope, (step + 1) / steps),
      reductionDb: lerp(previous.reductionDb, this.reductionDb, (step + 1) / steps),
    }));
    appendKeeping(this.history, points, COMP_HISTORY_POINTS);
  }

  get heldReductionDb() {
    return Math.min(0, ...this.history.slice(-COMP_HELD_POINTS).map(({ reductionDb }) => reductionDb));
  }
}

/** @param {number} seconds @param {Scene} scene */
function simulateComp(seconds, { p }) {
  const { peakDb } = simulatedVoice(seconds);
  const law = compLaw(p);
  const g = law.reductionDb(peakDb - 7);
  return { i: simulatedMeter(peakDb), o: simulatedMeter(peakDb + g + law.makeupDb), g, l: peakDb - 7 };
}

const compFeed = new Feed({
  event: "tarnovelaComp",
  Track: CompTrack,
  simulate: simulateComp,
  hasHistory: true,
  freshMs: 500,
});
