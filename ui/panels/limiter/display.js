/** The linear level at the edge of the display, which leaves room for peaks above 0 dB. */
const LIMITER_FULL_SCALE = 1.6;
/** The reduction trace hangs from the top; this much would reach the middle. */
const LIMITER_TRACE_SPAN_DB = 24;
const MARKED_REDUCTION_DB = 0.3;

/** @param {number} level linear, with its sign */
const limiterHeight = (level) => clamp(0.5 + level / (2 * LIMITER_FULL_SCALE));

/** @param {Plot} zone */
function drawHatching(zone) {
  const [stepU, slantU] = [9 / zone.width, zone.height / zone.width];
  /** @type {(Point | null)[][]} */
  const strokes = times(Math.ceil((1 + slantU) / stepU), (i) => [[i * stepU - slantU, 0], [i * stepU, 1], null]);
  zone.clipped(() => zone.trace(strokes.flat(), { color: LIGHT.amber, alpha: 0.1 }));
}

/** @param {Plot} screen @param {Scene} scene */
function drawLimiter(screen, { p }) {
  const plot = screen.inset(RULER_ONLY);
  const { history } = limiterFeed.track;
  const ceiling = dbToGain(LIMITER.ceiling.read(p));
  const insidePx = plot.height * limiterHeight(ceiling);
  plot.ruler(evenMarks(["−9.6 s", "−4.8 s", "NOW"]));
  plot.level(0.5, PEN.axis);
  for (const side of ["top", "bottom"]) drawHatching(plot.inset({ [side]: insidePx }));

  const trace = historyCurve(
    history.map(({ reductionDb }) => 1 - 0.5 * clamp(reductionDb / LIMITER_TRACE_SPAN_DB)),
    LIMITER_FRAMES,
  );
  const bars = (/** @type {"input" | "output"} */ peak) =>
    history.map((frame, i) => [trace[i][0], limiterHeight(-frame[peak]), limiterHeight(frame[peak])]);
  plot.bars(bars("input"), { color: LIGHT.dim, alpha: 0.4, width: 4 });
  plot.bars(bars("output"), { color: LIGHT.blue, width: 4 });

  const limited = bars("output").filter((_, i) => history[i].reductionDb > MARKED_REDUCTION_DB);
  const marks = limited.flatMap(([u, bottom, top]) => [
    [u, top - 0.02, top],
    [u, bottom, bottom + 0.02],
  ]);
  plot.bars(marks, { color: LIGHT.coral, width: 4 });
  plot.area(trace, 1, LIGHT.coral, 0.8);
  plot.glow(trace, LIGHT.coral);

  for (const level of [ceiling, -ceiling]) plot.level(limiterHeight(level), PEN.limit);
  plot.plate(`CEILING ${LIMITER.ceiling.text(p)}`, [0, limiterHeight(-ceiling)], { color: LIGHT.amber, dy: 18 });
}
