const PIANO_KEYS = 24;
const PIANO_WHITE_KEYS = 14;
/** Where each note's key is centred, in white keys from the octave's left edge. */
const PIANO_KEY_CENTRES = [0.5, 1, 1.5, 2, 2.5, 3.5, 4, 4.5, 5, 5.5, 6, 6.5];

/** Adds a note to the scale or takes it out, which makes the scale a custom one. @param {Component} app @param {number} note */
function toggleScaleNote(app, note) {
  const allowed = allowedNotes(app.state.p);
  const bypassed = BYPASSED_NOTES.map((toggle) => toggle.read(app.state.p));
  allowed[note] = !allowed[note] && !bypassed[note];
  bypassed[note] = false;
  if (![...allowed, ...bypassed].includes(true)) return;
  app.change((p) => {
    p.key.scale = "Custom";
    CUSTOM_NOTES.forEach((toggle, each) => toggle.write(p, allowed[each]));
    BYPASSED_NOTES[note].write(p, false);
  });
}

/** @param {Scene} scene @param {TuneMoment} moment */
function pianoHint({ state }, { followsMidi, playing }) {
  if (playing) return "MIDI: THE VOICE GOES TO THE NOTES YOU PLAY";
  if (followsMidi) return "MIDI: PLAY NOTES · NO NOTES = THE SCALE";
  if (state.pianoBypasses) return "CLICK: BYPASS (THE NOTE PASSES UNCORRECTED)";
  return "CLICK: REMOVE / ADD · RIGHT-CLICK: BYPASS";
}

/** @param {Scene} scene @param {TuneMoment} moment */
function pianoKeys({ app, p }, { base, held, sung }) {
  const allowed = allowedNotes(p);
  return times(PIANO_KEYS, (index) => {
    const [note, pitch] = [index % 12, base - wrap(base, 12) + index];
    const bypassed = BYPASSED_NOTES[note].read(p);
    const removed = !allowed[note] && !bypassed;
    const toggleBypass = () => app.change((next) => BYPASSED_NOTES[note].flip(next));
    return {
      name: noteText(pitch),
      centre: (100 * (PIANO_KEY_CENTRES[note] + 7 * Math.floor(index / 12))) / PIANO_WHITE_KEYS,
      mark: bypassed ? "BYP" : removed ? "×" : note === 0 ? noteText(pitch) : "",
      classes: classes({
        black: NOTE_NAMES[note].endsWith("#"),
        removed,
        bypassed,
        held: held.includes(pitch),
        sung: sung && Math.round(sung.input) === pitch,
        target: sung?.target === pitch,
      }),
      press(/** @type {PointerEvent} */ { button }) {
        if (button === 2 || (button === 0 && app.state.pianoBypasses)) toggleBypass();
        else if (button === 0) toggleScaleNote(app, note);
      },
    };
  });
}

/** @param {Scene} scene @param {TuneMoment} moment */
const pianoView = (scene, moment) => ({
  keys: pianoKeys(scene, moment),
  hint: pianoHint(scene, moment),
  modes: selectorView("", ["REMOVE", "BYPASS"], Number(scene.state.pianoBypasses), (index) =>
    scene.app.setState({ pianoBypasses: index === 1 }),
  ).options,
  suppressMenu: (/** @type {Event} */ event) => event.preventDefault(),
});
