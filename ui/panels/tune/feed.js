const PITCH_FRAME_MS = 5;
const PITCH_KEPT_MS = 8000;
const HELD_NOTES_FRESH_MS = 500;
const SINGING_WITHIN_MS = 250;
const MEDIAN_FRAMES = 60;

/** @typedef {{ atMs: number, input: number, output: number, target: number, voiced: boolean }} PitchFrame */

class TuneTrack {
  /** @type {PitchFrame[]} */
  frames = [];
  /** @type {PitchFrame[]} */
  recentVoiced = [];
  /** @type {number[]} */
  heldNotes = [];
  /** @type {number | undefined} */
  latencyMs;
  #octave = 4;

  /** @param {{ f: number[][], m: number[], lat?: number }} payload @param {number} nowMs */
  take({ f, m, lat }, nowMs) {
    const frames = f.map(([input, output, target, voiced], k) => {
      return { atMs: nowMs - (f.length - 1 - k) * PITCH_FRAME_MS, input, output, target, voiced: voiced === 1 };
    });
    appendKeeping(this.frames, frames, Infinity);
    this.#makeRoom(frames.length);
    const firstKept = this.frames.findIndex(({ atMs }) => atMs >= nowMs - PITCH_KEPT_MS);
    this.frames.splice(0, firstKept < 0 ? Infinity : firstKept);
    appendKeeping(
      this.recentVoiced,
      frames.filter(({ voiced }) => voiced),
      MEDIAN_FRAMES,
    );
    this.heldNotes = m;
    this.latencyMs = lat;
  }

  /** Events that were held up arrive together. The earlier frames move back, or the curve would double back on itself.
   * @param {number} newCount */
  #makeRoom(newCount) {
    const { frames } = this;
    for (let i = frames.length - newCount - 1; newCount > 0 && i >= 0; i--) {
      const latestMs = frames[i + 1].atMs - PITCH_FRAME_MS;
      if (frames[i].atMs <= latestMs) return;
      frames[i].atMs = latestMs;
    }
  }

  /** The root note at the foot of the display. It follows the singer by whole octaves, and only when it must.
   * @param {number} root */
  baseNote(root) {
    const pitches = this.recentVoiced.map(({ input }) => input).sort((a, b) => a - b);
    const aboveRoot = pitches[pitches.length >> 1] - root;
    const aboveBase = aboveRoot - 12 * this.#octave;
    if (aboveBase < -0.5 || aboveBase > 12.5) this.#octave = Math.round((aboveRoot - 6) / 12);
    return root + 12 * this.#octave;
  }
}

/** @param {number} seconds @param {Scene} scene */
function simulateTune(seconds, { p }) {
  const [root, allowed, amount] = [48 + KEY.note.read(p), allowedNotes(p), TUNE.amount.read(p) / 100];
  const frameCount = Math.floor(EVENT_INTERVAL_MS / PITCH_FRAME_MS);
  const f = times(frameCount, (k) => {
    const { degree, drift, voiced } = simulatedVoice(seconds - ((frameCount - 1 - k) * PITCH_FRAME_MS) / 1000);
    const target = nearestNote(root + 1 + degree, allowed);
    return [target + drift, target + drift * (1 - 0.9 * amount), target, Number(voiced)];
  });
  return { f, m: [] };
}

const tuneFeed = new Feed({
  event: "tarnovelaTune",
  Track: TuneTrack,
  simulate: simulateTune,
  hasHistory: true,
  freshMs: 1000,
});

/** What the display, the flag and the piano all need to know of this moment. @param {Scene} scene */
function tuneMoment({ p, nowMs }) {
  const { track } = tuneFeed;
  const held = nowMs - tuneFeed.arrivedAtMs <= HELD_NOTES_FRESH_MS ? track.heldNotes : [];
  const followsMidi = TUNE.midi.text(p) === "NOTES";
  const played = times(12, (note) => followsMidi && held.some((each) => each % 12 === note));
  const playing = played.includes(true);
  const targets = playing ? played : allowedNotes(p).map((allowed, note) => allowed || BYPASSED_NOTES[note].read(p));
  const scale = playing ? NOTE_NAMES.filter((_, note) => played[note]).join(" ") : keyText(p);
  const last = track.recentVoiced.at(-1);
  return {
    held,
    followsMidi,
    playing,
    targets,
    scaleLabel: followsMidi ? `MIDI · ${scale}` : scale,
    base: track.baseNote(KEY.note.read(p)),
    sung: last && nowMs - last.atMs < SINGING_WITHIN_MS ? sungNote(last, targets) : null,
  };
}

/** @param {PitchFrame} frame @param {boolean[]} targets */
function sungNote(frame, targets) {
  const target = frame.target >= 0 ? frame.target : nearestNote(frame.output, targets);
  return { ...frame, target, inputCents: 100 * (frame.input - target), outputCents: 100 * (frame.output - target) };
}

/** @typedef {ReturnType<typeof tuneMoment>} TuneMoment */
