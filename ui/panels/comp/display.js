const COMP_LEVELS = linearRange(-60, 0);
const COMP_DEEPEST_DB = -30;

/** @param {Plot} screen @param {Scene} scene */
function drawCompCurve(screen, { p, on }) {
  const plot = screen.inset({ ...AXES, right: 8 });
  const { thresholdDb, kneeDb, makeupDb, reductionDb } = compLaw(p);
  const height = (/** @type {number} */ db) => 1 + (db + reductionDb(db) + makeupDb) / -COMP_LEVELS.min;
  const marks = decibelMarks(dbN, [0, -20, -40, -60]);
  plot.scale(marks);
  plot.ruler(marks);
  plot.trace(
    sampleCurve(2, (u) => u),
    { ...PEN.source, alpha: 0.35 },
  );
  plot.box([dbN(thresholdDb - kneeDb / 2), 0], [dbN(thresholdDb + kneeDb / 2), 1], LIGHT.amber, 0.09);
  plot.upright(dbN(thresholdDb), PEN.limit);

  const curve = sampleCurve(121, (u) => height(COMP_LEVELS.real(u)));
  plot.clipped(() => {
    plot.area(curve, 0, LIGHT.blue, 0.3);
    plot.glow(curve);
  });
  const { detectorDb } = compFeed.track;
  if (on && detectorDb > SILENCE_DB) plot.spark([dbN(detectorDb), clamp(height(Math.min(0, detectorDb)))], LIGHT.cyan);
}

/** @param {Plot} screen @param {Scene} scene */
function drawCompHistory(screen, { on }) {
  const plot = screen.inset(AXES);
  const { history, heldReductionDb } = compFeed.track;
  const height = (/** @type {number} */ db) => clamp(1 - db / COMP_DEEPEST_DB);
  plot.scale(decibelMarks(height, [0, -6, -12, -18, -24, -30]));
  plot.ruler(evenMarks(["−4 s", "−3 s", "−2 s", "−1 s", "NOW"]));

  const envelope = historyCurve(
    history.map((point) => point.envelope),
    COMP_HISTORY_POINTS,
  );
  plot.area(envelope, 0, LIGHT.blue, 0.9);
  plot.trace(envelope, { color: LIGHT.blue, width: 1.25 });
  const reduction = historyCurve(
    history.map((point) => height(on ? point.reductionDb : 0)),
    COMP_HISTORY_POINTS,
  );
  plot.area(reduction, 1, LIGHT.coral, 0.7);
  plot.glow(reduction, LIGHT.coral);

  const heldDb = on ? heldReductionDb : 0;
  plot.level(height(heldDb), { ...PEN.limit, color: LIGHT.coral, alpha: 0.5 });
  plot.plate(commaFmt.db(heldDb), [1, height(heldDb)], { color: LIGHT.coral, dy: 14 });
}
