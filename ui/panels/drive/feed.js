const DRIVE_PEAK_FALL_DB_PER_MS = 1 / 50;

class DriveTrack {
  input = readMeter();
  output = readMeter();
  windowSeconds = 0.02;
  latencySamples = 6;
  /** @type {number[]} */
  inputWave = [];
  /** @type {number[]} */
  outputWave = [];
  #takenAtMs = 0;

  /** @param {any} payload @param {number} nowMs */
  take({ i, o, w, si, so, l = this.latencySamples }, nowMs) {
    const fallDb = (nowMs - this.#takenAtMs) * DRIVE_PEAK_FALL_DB_PER_MS;
    /** @param {MeterReading} held @param {MeterReading} now */
    const holdPeak = (held, now) => ({ ...now, peakDb: Math.max(now.peakDb, held.peakDb - fallDb) });
    this.input = holdPeak(this.input, readMeter(i));
    this.output = holdPeak(this.output, readMeter(o));
    Object.assign(this, { windowSeconds: w, inputWave: si, outputWave: so, latencySamples: l });
    this.#takenAtMs = nowMs;
  }
}

/** @param {number} seconds @param {Scene} scene */
function simulateDrive(seconds, { p }) {
  const peak = 0.6 + 0.2 * Math.sin(1.7 * seconds);
  const transfer = driveTransfer(p);
  const si = times(360, (k) => peak * vowelWave((2.4 * k) / 359));
  const so = si.map((x) => lerp(x, 0.8 * transfer(x), DRIVE.mix.position(p)));
  const meter = (/** @type {number[]} */ wave) => simulatedMeter(gainToDb(Math.max(...wave)));
  return { i: meter(si), o: meter(so), w: 0.012, si, so };
}

const driveFeed = new Feed({ event: "tarnovelaDrive", Track: DriveTrack, simulate: simulateDrive, freshMs: 500 });
