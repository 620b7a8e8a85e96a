/** How long a failed detection says so, and how long a pretended one takes. */
const DETECT_PAUSE_MS = 2200;
const IN_TUNE_CENTS = 8;

/** @returns {Promise<{ ok: boolean, key: number, minor: boolean }>} */
async function estimateKey() {
  const bridge = window.TarnovelaBridge;
  if (bridge.offers("tarnovelaTuneKey")) return bridge.call("tarnovelaTuneKey");
  await new Promise((resolve) => setTimeout(resolve, DETECT_PAUSE_MS));
  return { ok: true, key: Math.floor(12 * Math.random()), minor: Math.random() < 0.5 };
}

/** @param {Component} app */
async function detectKey(app) {
  if (app.state.detecting) return;
  app.setState({ detecting: true });
  const estimate = await estimateKey().catch(() => null);
  app.setState({ detecting: false, detectFailedAtMs: estimate?.ok ? -Infinity : performance.now() });
  if (!estimate?.ok) return;
  app.change((p) => {
    KEY.note.write(p, estimate.key);
    p.key.scale = estimate.minor ? "Minor" : "Major";
  });
}

/** @param {Scene} scene */
function detectView({ app, state, nowMs }) {
  const failed = nowMs - state.detectFailedAtMs < DETECT_PAUSE_MS;
  return {
    text: state.detecting ? "LISTENING…" : failed ? "SING FOR A FEW SECONDS" : "DETECT",
    failed,
    start: () => detectKey(app),
  };
}

/** @param {Scene} scene @param {TuneMoment} moment */
function tuneFlag({ p }, { sung }) {
  if (!sung) return { text: "LISTENING" };
  const correcting = TUNE.amount.position(p) > 0.05 && Math.abs(sung.inputCents) > IN_TUNE_CENTS;
  return { text: correcting ? "CORRECTING" : "IN TUNE", lit: true };
}

/** What both sub-views show. @param {Scene} scene @param {TuneMoment} moment */
function describeTuneScreen(scene, moment) {
  const { p } = scene;
  const latencyMs = tuneFeed.track.latencyMs ?? (isLiveTune(p) ? 3 : 49);
  return {
    detect: detectView(scene),
    screen: {
      title: "TARNOVELA · PITCH SCOPE",
      tag: moment.scaleLabel,
      plate: `A = ${point(TUNE.reference.read(p))} Hz`,
      flag: tuneFlag(scene, moment),
      readouts: readouts({
        AMT: TUNE.amount.text(p),
        RETUNE: TUNE.retune.text(p),
        HUMAN: TUNE.humanize.text(p),
        FORM: commaFmt.st(isLiveTune(p) ? 0 : TUNE.formant.read(p)),
        [TUNE.mode.text(p)]: `${point(latencyMs)} ms`,
      }),
    },
  };
}

/** @param {Scene} scene */
const describeTuneMain = (scene) => ({
  ...describeTuneScreen(scene, tuneMoment(scene)),
  title: `PARAMETERS · ${TUNE.mode.text(scene.p)}`,
  selectors: [choiceView(scene.app, "MODE", TUNE.mode), choiceView(scene.app, "VOICE", TUNE.voice)],
  knobs: [
    ...scene.knobs([TUNE.amount, TUNE.retune, TUNE.humanize]),
    scene.knob(TUNE.formant, { dimmed: isLiveTune(scene.p) }),
    ...scene.knobs([TUNE.flex, TUNE.mix]),
  ],
});

/** @param {Scene} scene */
function describeTunePiano(scene) {
  const moment = tuneMoment(scene);
  return {
    ...describeTuneScreen(scene, moment),
    title: `PIANO · ${moment.scaleLabel}`,
    selectors: [choiceView(scene.app, "MIDI", TUNE.midi), choiceView(scene.app, "OCTAVE", TUNE.midiOctave)],
    knobs: scene.knobs([TUNE.tracking, TUNE.reference]),
    piano: pianoView(scene, moment),
  };
}

window.TarnovelaTune = new FramedPanel({
  module: "TUNE",
  controls: [...Object.values(TUNE), ...Object.values(KEY), ...CUSTOM_NOTES, ...BYPASSED_NOTES],
  feed: tuneFeed,
  describe: bySubView({ MAIN: describeTuneMain, PIANO: describeTunePiano }),
  displays: { main: drawTune },
});
