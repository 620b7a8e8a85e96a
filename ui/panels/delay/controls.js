const DELAY_DIVISIONS = divisionsNamed("1/32 1/16T 1/16 1/16D 1/8T 1/8 1/8D 1/4T 1/4 1/4D 1/2 1/2D 1/1 2/1".split(" "));

const DELAY = moduleControls("DELAY", "dly_on", {
  division: divisionKnob({ id: "dly_div", at: "v.0", label: "Time", initial: 6 }, DELAY_DIVISIONS),
  feedback: percentKnob({
    id: "dly_fb",
    at: "v.1",
    label: "Feedback",
    range: linearRange(0, 120),
    initialPosition: 0.4583,
  }),
  hiCut: new Knob({
    id: "dly_hicut",
    at: "v.2",
    label: "Hi-cut",
    range: logRange(1000, 20000),
    initialPosition: 0.4628,
    text: fmt.hz,
  }),
  mix: percentKnob({ id: "dly_mix", at: "v.3", label: "Mix", initial: 25 }),
  time: new Knob({
    id: "dly_time",
    at: "x.ms",
    label: "Time",
    range: logRange(10, 5000),
    initialPosition: 0.5832,
    text: fmt.ms,
  }),
  lowCut: new Knob({
    id: "dly_lowcut",
    at: "x.sub.0",
    label: "Low-cut",
    range: logRange(20, 3000),
    initialPosition: 0.2767,
    text: fmt.hz,
  }),
  drive: new Knob({
    id: "dly_drive",
    at: "x.sub.1",
    label: "Drive",
    range: linearRange(-18, 18),
    initial: -9,
    text: fmt.gain,
  }),
  wow: percentKnob({ id: "dly_wow", at: "x.sub.2", label: "Wow", initial: 15 }),
  flutter: percentKnob({ id: "dly_flutter", at: "x.sub.3", label: "Flutter", initial: 10 }),
  age: percentKnob({ id: "dly_age", at: "x.sub.4", label: "Age", initial: 20 }),
  ducking: percentKnob({ id: "dly_duck", at: "x.sub.5", label: "Ducking", initial: 0 }),
  sync: new Toggle({ id: "dly_sync", at: "x.sync", initial: true }),
  mode: new Choice({ id: "dly_mode", at: "x.mode", names: ["NORMAL", "B&F", "REVERSE"], initial: 0 }),
  stereo: new Choice({ id: "dly_stereo", at: "x.stereo", names: ["STEREO", "PING-PONG"], initial: 0 }),
});

/** @param {Sound} p */
const delayTimeKnob = (p) => (DELAY.sync.read(p) ? DELAY.division : DELAY.time);

/** @param {Scene} scene */
function echoTimeMs({ p, state }) {
  const { sync, division, time } = valuesOf(DELAY, p);
  return sync ? (DELAY_DIVISIONS[division].beats * 60000) / state.bpm : time;
}
