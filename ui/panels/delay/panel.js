/** @param {Scene} scene */
function delayScreen(scene) {
  const { p, state } = scene;
  const timeMs = echoTimeMs(scene);
  const time = timeMs < 1000 ? fmt.wholeMs(timeMs) : `${point(timeMs / 1000, 2)} s`;
  return {
    title: "TARNOVELA · ECHO SCOPE",
    readouts: readouts({
      MODE: DELAY.mode.text(p),
      IMAGE: DELAY.stereo.text(p),
      TIME: DELAY.sync.read(p) ? `${DELAY.division.text(p)} · ${time}` : time,
      TEMPO: `${point(state.bpm, 1)} BPM`,
    }),
  };
}

/** @param {Scene} scene */
const describeDelayMain = (scene) => ({
  title: "PARAMETERS · DELAY",
  selectors: [choiceView(scene.app, "MODE", DELAY.mode), toggleView(scene.app, "TIME", DELAY.sync, ["MS", "BPM"])],
  knobs: scene.knobs([delayTimeKnob(scene.p), DELAY.feedback, DELAY.hiCut, DELAY.mix]),
  screen: delayScreen(scene),
});

/** @param {Scene} scene */
const describeDelayTape = (scene) => ({
  title: "TAPE · DELAY",
  selectors: [choiceView(scene.app, "STEREO", DELAY.stereo)],
  note: "The tape's tone and wear. Ducking holds the echoes back while the voice sounds.",
  knobs: scene.knobs([DELAY.lowCut, DELAY.drive, DELAY.wow, DELAY.flutter, DELAY.age, DELAY.ducking]),
  screen: delayScreen(scene),
});

const delayPanel = new FramedPanel({
  module: "DELAY",
  controls: DELAY,
  firstKnob: delayTimeKnob,
  describe: bySubView({ MAIN: describeDelayMain, TAPE: describeDelayTape }),
  displays: { main: drawDelay },
});
