/** The engine's frame size, which is its latency. @param {number} sampleRate */
const formantFrameSamples = (sampleRate) => (sampleRate <= 50000 ? 1024 : sampleRate <= 100000 ? 2048 : 4096);

/** @param {number} semitones */
function formantFlag(semitones) {
  if (Math.abs(semitones) <= 0.3) return { text: "NEUTRAL" };
  return { text: semitones > 0 ? "SMALLER" : "BIGGER", lit: true };
}

/** @param {Scene} scene */
function describeFormant(scene) {
  const { p, state } = scene;
  const { input, output, formantsHz, latencySamples = formantFrameSamples(state.fs) } = formantFeed.track.latest;
  const latency = `${comma((1000 * latencySamples) / state.fs, 1)} ms`;
  const rmsMeter = (/** @type {string} */ label, /** @type {MeterReading} */ { rmsDb }) =>
    meterView(label, commaFmt.level(rmsDb), dbN(rmsDb));
  return {
    title: "PARAMETERS · FORMANT",
    meters: [rmsMeter("IN", input), rmsMeter("OUT", output)],
    facts: readouts({ LATENCY: latency }),
    knobs: [scene.knob(FORMANT.shift, { large: true }), scene.knob(FORMANT.mix)],
    screen: {
      title: "TARNOVELA · FORMANT SCOPE",
      directions: "DEEP · BRIGHT",
      flag: formantFlag(FORMANT.shift.read(p)),
      readouts: readouts({
        FORM: FORMANT.shift.text(p),
        MIX: FORMANT.mix.text(p),
        F1: formantsHz.length > 0 ? `${point(formantsHz[0] * formantRatio(p))} Hz` : "—",
        LAT: latency,
      }),
    },
  };
}

window.TarnovelaFormant = new FramedPanel({
  module: "FORMANT",
  controls: FORMANT,
  feed: formantFeed,
  describe: describeFormant,
  displays: { main: drawFormant },
});
