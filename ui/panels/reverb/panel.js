/** Each class of room, with the size below which it holds. */
const ROOM_CLASSES = { ROOM: 0.33, HALL: 0.66, CATHEDRAL: Infinity };

/** @param {Scene} scene */
const reverbScreen = ({ p }) => ({
  title: "TARNOVELA · ROOM SCOPE",
  tag: REVERB.mode.text(p),
  readouts: readouts({
    SPACE: nameBelow(ROOM_CLASSES, REVERB.size.position(p)),
    RT60: REVERB.decay.text(p),
    PRE: fmt.wholeMs(REVERB.preDelay.read(p)),
    DAMP: REVERB.damping.text(p),
    MIX: REVERB.mix.text(p),
  }),
});

/** @param {Scene} scene */
const describeReverbMain = (scene) => ({
  title: "PARAMETERS · REVERB",
  selectors: [choiceView(scene.app, "MODE", REVERB.mode)],
  note: "The spring is bright and splashy. The plate is dense and smooth, and suits most voices.",
  knobs: scene.knobs([REVERB.size, REVERB.decay, REVERB.preDelay, REVERB.damping, REVERB.mix]),
  screen: reverbScreen(scene),
});

/** @param {Scene} scene */
const describeReverbCharacter = (scene) => ({
  title: `CHARACTER · ${REVERB.mode.text(scene.p)}`,
  note: "The grain and color of the tail. Shape and Scatter act on the spring only.",
  legend: legendView({ TAIL: LIGHT.blue, HIGHS: LIGHT.cyan }),
  knobs: [
    scene.knob(REVERB.tone),
    ...scene.knobs([REVERB.shape, REVERB.scatter], { dimmed: REVERB.mode.text(scene.p) === "PLATE" }),
    ...scene.knobs([REVERB.chaos, REVERB.width, REVERB.drip]),
  ],
  screen: reverbScreen(scene),
});

const reverbPanel = new FramedPanel({
  module: "REVERB",
  controls: REVERB,
  describe: bySubView({ MAIN: describeReverbMain, CHARACTER: describeReverbCharacter }),
  displays: { main: drawReverb },
});
