const PUMP_CURVE_POINTS = 161;

/** @param {Plot} screen @param {Scene} scene */
function drawGateDetector(screen, { p }) {
  const { history } = gateFeed.track;
  const frame = screen.inset(AXES);
  const plot = frame.inset({ bottom: 16 });
  const strip = frame.inset({ top: frame.height - 6 });
  frame.ruler(evenMarks(["−9 s", "−4.5 s", "NOW"]));
  plot.scale(decibelMarks(dbN, [0, -12, -24, -36, -48, -60]));

  const curve = historyCurve(
    history.map(({ levelDb }) => dbN(levelDb)),
    GATE_HISTORY_POINTS,
  );
  const touchesOpen = (/** @type {number} */ i) => [i - 1, i, i + 1].some((near) => history[near]?.open);
  plot.area(curve, 0);
  plot.trace(curve, { color: LIGHT.dim, alpha: 0.8 });
  plot.glow(curve.map((point, i) => (touchesOpen(i) ? point : null)));

  strip.box([0, 0], [1, 1], LIGHT.dim, 0.16);
  const openBars = curve.filter((_, i) => history[i].open).map(([u]) => [u, 0, 1]);
  strip.clipped(() => strip.bars(openBars, { color: LIGHT.cyan, width: strip.width / GATE_HISTORY_POINTS + 1 }));

  const threshold = dbN(GATE.threshold.read(p));
  plot.box([0, 0], [1, threshold], LIGHT.screen, 0.4);
  plot.level(threshold, PEN.limit);
  plot.plate(GATE.threshold.text(p), [0.06, threshold], { color: LIGHT.amber });
}

/** @param {Plot} screen @param {Scene} scene */
function drawPump(screen, { p, on }) {
  const { phase, inputDb, outputDb } = gateFeed.track.pump;
  const plot = screen.inset(AXES);
  plot.ruler(evenMarks(["0", "1/4", "1/2", "3/4", "1"]));
  plot.scale(evenMarks(["0%", "50%", "100%"]));

  const bars = (/** @type {number[]} */ levels) => levels.map((db, i) => [(i + 0.5) / PUMP_BARS, 0, dbN(db)]);
  plot.bars(bars(inputDb), { color: LIGHT.dim, alpha: 0.2, width: 3.5 });
  plot.bars(bars(outputDb), { color: LIGHT.blue, alpha: 0.6, width: 3.5 });

  const gain = pumpGain(p);
  // The cycle's last point is taken just before its end, where the curve has not yet jumped back.
  plot.glow(
    sampleCurve(PUMP_CURVE_POINTS, (t) => gain(Math.min(t, 0.9999))),
    LIGHT.cyan,
  );
  if (!on || phase < 0) return;
  plot.upright(phase, { color: LIGHT.white, alpha: 0.45 });
  plot.spark([phase, gain(phase)], LIGHT.cyan);
}
