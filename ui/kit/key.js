const NOTE_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"];

/** Each scale's degrees, in the order of the parameter's choices. Custom takes its notes from the piano.
 * @type {Record<string, number[] | null>} */
const SCALES = {
  Chromatic: [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11],
  Major: [0, 2, 4, 5, 7, 9, 11],
  Minor: [0, 2, 3, 5, 7, 8, 10],
  "Harm. Minor": [0, 2, 3, 5, 7, 8, 11],
  "Mel. Minor": [0, 2, 3, 5, 7, 9, 11],
  "Pent. Major": [0, 2, 4, 7, 9],
  "Pent. Minor": [0, 3, 5, 7, 10],
  Blues: [0, 3, 5, 6, 7, 10],
  Dorian: [0, 2, 3, 5, 7, 9, 10],
  Phrygian: [0, 1, 3, 5, 7, 8, 10],
  Lydian: [0, 2, 4, 6, 7, 9, 11],
  Mixolydian: [0, 2, 4, 5, 7, 9, 10],
  Locrian: [0, 1, 3, 5, 6, 8, 10],
  Custom: null,
};
const POP_UP_SCALES = [...new Set(["Major", "Minor", ...Object.keys(SCALES)])];

const KEY = {
  note: new Choice({ id: "tune_key", at: "key.note", names: NOTE_NAMES, byName: true, initial: 2 }),
  scale: new Choice({ id: "tune_scale", at: "key.scale", names: Object.keys(SCALES), byName: true, initial: 2 }),
};

/** @param {Sound} p */
const keyText = ({ key }) => `${key.note} ${key.scale.toUpperCase()}`;

/** The note and scale buttons with their pop-up. @param {Component} app */
function keyView(app) {
  const { p, keyPop } = app.state;
  const chooseScale = (/** @type {number} */ index) => {
    app.change((next) => (next.key.scale = POP_UP_SCALES[index]));
    app.setState({ keyPop: false });
  };
  return {
    note: p.key.note,
    scale: p.key.scale,
    toggle: () => app.setState({ keyPop: !app.state.keyPop }),
    open: keyPop,
    selectors: keyPop && [
      choiceView(app, "NOTE", KEY.note),
      selectorView("SCALE", POP_UP_SCALES, POP_UP_SCALES.indexOf(p.key.scale), chooseScale),
    ],
  };
}
