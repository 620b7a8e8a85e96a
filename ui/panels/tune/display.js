const PITCH_SHOWN_MS = 4000;
const PITCH_WINDOW_SEMITONES = 14;
/** A step this large between two frames is a new note or a slip of the tracker, and is not joined up. */
const PITCH_JUMP_SEMITONES = 4;
const TUNER_FULL_SCALE_CENTS = 50;

/** @param {PitchFrame[]} frames @param {"input" | "output"} pitch @param {(atMs: number, pitch: number) => Point} place */
function pitchCurve(frames, pitch, place) {
  /** @type {(Point | null)[]} */
  const points = [];
  frames.forEach((frame, i) => {
    if (i > 0 && Math.abs(frame[pitch] - frames[i - 1][pitch]) >= PITCH_JUMP_SEMITONES) points.push(null);
    points.push(frame.voiced ? place(frame.atMs, frame[pitch]) : null);
  });
  return points;
}

/** @param {Plot} plot @param {TuneMoment} moment @param {(pitch: number) => number} height */
function drawNoteLines(plot, { base, targets, sung }, height) {
  for (let note = base; note <= base + 12; note++) {
    if (!targets[wrap(note, 12)]) continue;
    const aimedAt = note === sung?.target;
    if (aimedAt) plot.box([0, height(note - 0.5)], [1, height(note + 0.5)], LIGHT.blue, 0.13);
    plot.level(height(note), { color: LIGHT.dim, alpha: 0.5, dash: [0.5, 5] });
    plot.label(noteText(note), [0, height(note)], { align: "right", dx: -8, color: aimedAt ? LIGHT.white : LIGHT.dim });
  }
}

/** @param {Plot} plot @param {Scene} scene @param {TuneMoment} moment */
function drawPitchHistory(plot, { nowMs }, moment) {
  const height = (/** @type {number} */ pitch) => (pitch - moment.base + 1) / PITCH_WINDOW_SEMITONES;
  /** @type {(atMs: number, pitch: number) => Point} */
  const place = (atMs, pitch) => [1 - (nowMs - atMs) / PITCH_SHOWN_MS, height(pitch)];
  const frames = tuneFeed.track.frames.filter(({ atMs }) => nowMs - atMs <= PITCH_SHOWN_MS);

  plot.ruler(evenMarks(["−4 s", "−3 s", "−2 s", "−1 s", "NOW"]));
  drawNoteLines(plot, moment, height);
  plot.clipped(() => {
    plot.trace(pitchCurve(frames, "input", place), { ...PEN.source, color: LIGHT.amber, alpha: 0.9, dash: [0.5, 3] });
    plot.glow(pitchCurve(frames, "output", place));
  });
  if (moment.sung) plot.spark([place(moment.sung.atMs, 0)[0], clamp(height(moment.sung.output))]);
  if (!frames.some(({ voiced }) => voiced)) plot.notice(tuneFeed.fresh ? "WAITING FOR VOICE" : "NO SIGNAL");
}

/** @param {Plot} plot @param {TuneMoment} moment */
function drawTuner(plot, { sung }) {
  const across = (/** @type {number} */ cents) => clamp(0.5 + cents / (2 * TUNER_FULL_SCALE_CENTS));
  plot.label(sung ? noteText(sung.target) : "—", [0.5, 0.86], { size: 38, color: sung ? LIGHT.white : LIGHT.dim });
  for (let tick = 0; tick <= 20; tick++) {
    const reach = tick % 10 ? 0.02 : 0.045;
    plot.upright(tick / 20, { ...PEN.axis, alpha: 0.6 }, 0.48 - reach, 0.48 + reach);
  }
  plot.label("−50", [0, 0.36], { align: "left" });
  plot.label("+50", [1, 0.36], { align: "right" });
  if (!sung) return;
  plot.label(`${signed(point(sung.outputCents), "+")} ct`, [0.5, 0.68], { size: 12, color: LIGHT.cyan });
  plot.upright(across(sung.inputCents), { color: LIGHT.amber, width: 2 }, 0.42, 0.54);
  plot.glow([0.4, 0.56].map((v) => [across(sung.outputCents), v]));
}

/** @param {Plot} plot @param {Scene} scene */
function drawTuneFormant(plot, { p }) {
  plot.balance(isLiveTune(p) ? 0.5 : TUNE.formant.position(p), LIGHT.cyan);
  plot.caption("FORMANT");
}

/** @param {Plot} screen @param {Scene} scene */
function drawTune(screen, scene) {
  const moment = tuneMoment(scene);
  const [history, tuner] = screen.inset({ ...AXES, top: 4 }).split(128);
  drawPitchHistory(history, scene, moment);
  drawTuner(tuner, moment);
  drawTuneFormant(tuner, scene);
}
