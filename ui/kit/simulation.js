// A made-up singer, for the displays to show while the plug-in sends nothing.

const SIMULATED_MELODY = [0, 4, 7, 9, 7, 4, 5, 2];
const SIMULATED_NOTE_SECONDS = 0.62;

/** @param {number} seconds */
function simulatedVoice(seconds) {
  const syllable = Math.floor(seconds / SIMULATED_NOTE_SECONDS);
  const along = wrap(seconds / SIMULATED_NOTE_SECONDS);
  const breathing = wrap(syllable, 5) === 4;
  const envelope = breathing ? 0 : smoothStep(along / 0.12) * smoothStep((1 - along) / 0.25);
  const peak = 0.002 + envelope * lerp(0.35, 0.8, scatter(syllable)) * (1 + 0.12 * Math.sin(23 * seconds));
  return {
    peak,
    peakDb: gainToDb(peak),
    voiced: envelope > 0.1,
    /** Semitones above the key's root, as written. */
    degree: SIMULATED_MELODY[wrap(syllable, SIMULATED_MELODY.length)],
    /** Semitones by which the singer misses it. */
    drift: 0.6 * (scatter(syllable + 0.5) - 0.5) + 0.22 * Math.sin(34 * seconds) - 0.7 * Math.exp(-9 * along),
    /** How much of an "s" is sounding (0..1). */
    hiss: wrap(syllable, 2) === 1 ? Math.sin(Math.PI * clamp(along / 0.45)) : 0,
  };
}

/** A level meter as the plug-in sends it: peak, then rms. @param {number} peakDb */
const simulatedMeter = (peakDb) => [peakDb, peakDb - 7];

/** One period of a vowel-like wave (about −1..1) per unit of `cycles`. @param {number} cycles */
function vowelWave(cycles) {
  const angle = TURN * cycles;
  return 0.72 * Math.sin(angle) + 0.28 * Math.sin(2 * angle) + 0.16 * Math.sin(4 * angle);
}
