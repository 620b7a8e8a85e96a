/** Puts 40 ms in the middle of the knob's travel. */
const RETUNE_RANGE = powerRange(0, 400, Math.log(40 / 400) / Math.log(0.5));

/** @param {Sound} p @returns {boolean} */
const isLiveTune = (p) => TUNE.mode.text(p) === "LIVE";

const TUNE = moduleControls("TUNE", "tune_on", {
  amount: percentKnob({ id: "tune_amount", at: "v.0", label: "Amount", initial: 100, text: commaFmt.pct }),
  retune: new Knob({
    id: "tune_retune",
    at: "v.1",
    label: "Retune",
    range: RETUNE_RANGE,
    initial: 20,
    text: (ms) => (ms < 0.5 ? "HARD" : commaFmt.ms(ms)),
  }),
  humanize: percentKnob({ id: "tune_humanize", at: "v.2", label: "Humanize", initial: 0, text: commaFmt.pct }),
  formant: new Knob({
    id: "tune_formant",
    at: "v.3",
    label: "Formant",
    range: linearRange(-5, 5),
    initial: 0,
    text: (semitones, p) => (isLiveTune(p) ? "STUDIO ONLY" : commaFmt.st(semitones)),
  }),
  flex: new Knob({
    id: "tune_flex",
    at: "x.k.flex",
    label: "Flex",
    range: linearRange(0, 100),
    initial: 0,
    text: (cents) => (cents < 0.5 ? "OFF" : `±${point(cents)} ct`),
  }),
  mix: percentKnob({ id: "tune_mix", at: "x.k.mix", label: "Mix", initial: 100, text: commaFmt.pct }),
  tracking: percentKnob({
    id: "tune_tracking",
    at: "x.k.tracking",
    label: "Tracking",
    initial: 50,
    text: commaFmt.pct,
  }),
  reference: new Knob({
    id: "tune_ref",
    at: "x.k.ref",
    label: "Ref A4",
    range: linearRange(415, 466),
    initial: 440,
    text: (hz) => `${comma(hz, 1)} Hz`,
  }),
  mode: new Choice({ id: "tune_mode", at: "x.mode", names: ["STUDIO", "LIVE"], initial: 0 }),
  voice: new Choice({ id: "tune_voice", at: "x.voice", names: ["SOPRANO", "ALTO·TEN", "LOW", "INSTR."], initial: 1 }),
  midi: new Choice({ id: "tune_midi", at: "x.midi", names: ["OFF", "NOTES"], initial: 0 }),
  midiOctave: new Choice({ id: "tune_midi_oct", at: "x.midiOct", names: ["ALL", "PLAYED"], initial: 0 }),
});

/** A switch for each of the twelve notes. @param {string} idPrefix @param {string} list @param {boolean} initial */
const noteToggles = (idPrefix, list, initial) =>
  times(12, (note) => new Toggle({ id: `${idPrefix}${note}`, at: `mods.TUNE.x.${list}.${note}`, initial }));

const CUSTOM_NOTES = noteToggles("tune_note_", "notes", true);
const BYPASSED_NOTES = noteToggles("tune_byp_", "byp", false);

/** For each of the twelve notes, whether the key holds it. @param {Sound} p */
function allowedNotes(p) {
  const degrees = SCALES[p.key.scale];
  const root = KEY.note.read(p);
  return CUSTOM_NOTES.map((custom, note) => degrees?.includes(wrap(note - root, 12)) ?? custom.read(p));
}

/** @param {number} note on the MIDI scale */
const noteText = (note) => `${NOTE_NAMES[wrap(note, 12)]}${Math.floor(note / 12) - 1}`;

/** @param {number} pitch @param {boolean[]} targets for each of the twelve notes */
function nearestNote(pitch, targets) {
  const nearby = times(13, (i) => Math.round(pitch) - 6 + i).filter((note) => targets[wrap(note, 12)]);
  return nearby.sort((a, b) => Math.abs(a - pitch) - Math.abs(b - pitch))[0] ?? Math.round(pitch);
}
