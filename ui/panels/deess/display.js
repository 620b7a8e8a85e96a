const DE_ESS_RULER = frequencyMarks(DE_ESS_AXIS, [1000, 2000, 5000, 10000, 20000]);
/** The reduction curves hang from the top of the plot; this much reduction would reach its foot. */
const DE_ESS_CURVE_SPAN_DB = 30;

/** @param {Plot} plot @param {Scene} scene */
function drawSibilanceSpectrum(plot, scene) {
  const { inputDb, outputDb } = deEssFeed.track.latest;
  const [from, to] = treatedBandHz(scene).map(DE_ESS_AXIS.unreal);
  plot.box([from, 0], [to, 1], LIGHT.blue, 0.09);
  for (const edge of [from, to]) plot.upright(edge, { color: LIGHT.blue, alpha: 0.5 });

  const bars = (/** @type {number[]} */ levels) =>
    levels.map((db, i) => [(i + 0.5) / DE_ESS_BANDS_HZ.length, 0, clamp((db + 84) / 72)]);
  const width = 0.68 * (plot.width / DE_ESS_BANDS_HZ.length);
  plot.bars(bars(inputDb), { color: LIGHT.dim, alpha: 0.24, width });
  plot.bars(bars(outputDb), { color: LIGHT.blue, alpha: 0.4, width });
  plot.bars(
    bars(outputDb).filter(([u]) => u >= from && u <= to),
    { color: LIGHT.cyan, alpha: 0.85, width },
  );
}

/** @param {Plot} plot @param {Scene} scene */
function drawReductionCurves(plot, scene) {
  const height = (/** @type {number} */ db) => 1 + db / DE_ESS_CURVE_SPAN_DB;
  const curve = (/** @type {number} */ depthDb) => {
    const response = deEssResponse(scene, depthDb);
    return sampleCurve(121, (u) => height(response(DE_ESS_AXIS.real(u))));
  };
  plot.scale(decibelMarks(height, [0, -10, -20]));
  plot.trace(curve(DE_ESS.reduction.read(scene.p)), { ...PEN.source, color: LIGHT.coral, alpha: 0.9 });
  const current = curve(deEssFeed.track.latest.reductionDb);
  plot.area(current, 1, LIGHT.coral, 0.6);
  plot.glow(current, LIGHT.coral);
}

/** @param {Plot} column @param {Scene} scene */
function drawSibilanceLevel(column, { p }) {
  const { relativeLevelDb } = deEssFeed.track.latest;
  const threshold = DE_ESS.threshold.position(p);
  const level = relativeLevelDb === null ? 0 : DE_ESS.threshold.row.range.unreal(relativeLevelDb);
  column.box([0.25, 0], [0.75, 1], LIGHT.dim, 0.16);
  column.box([0.25, 0], [0.75, level], level > threshold ? LIGHT.coral : LIGHT.blue, 0.9);
  column.level(threshold, { color: LIGHT.amber, width: 2 });
  column.caption("THR");
}

/** @param {Plot} screen @param {Scene} scene */
function drawDeEss(screen, scene) {
  const [plot, column] = screen.inset(AXES).split(20, 20);
  plot.ruler(DE_ESS_RULER);
  drawSibilanceSpectrum(plot, scene);
  drawReductionCurves(plot, scene);
  drawSibilanceLevel(column, scene);
}
