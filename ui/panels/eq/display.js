const EQ_PX_PER_DB = 7.6;
const EQ_CURVE_POINTS = 161;
const EQ_AXES = { ...AXES, top: 0 };
const EQ_RULER = frequencyMarks(AUDIBLE_HZ, [50, 100, 200, 500, 1000, 2000, 5000, 10000]);

/** @param {Plot} plot @param {number} db */
const eqHeight = (plot, db) => 0.5 + (db * EQ_PX_PER_DB) / plot.height;

/** @param {Plot} plot @param {EqBand} band @param {Sound} p @returns {Point} */
const eqNode = (plot, { frequency, gain }, p) => [AUDIBLE_HZ.unreal(frequency.read(p)), eqHeight(plot, gain.read(p))];

/** @param {Plot} plot @param {EqBand[]} bands @param {Scene} scene */
function eqCurve(plot, bands, { p, state }) {
  const sections = bands.flatMap((band) => eqSections(band, p));
  const sumDb = (/** @type {number} */ hz) =>
    sections.reduce((db, section) => db + filterResponseDb(section, hz, state.fs), 0);
  return sampleCurve(EQ_CURVE_POINTS, (u) => eqHeight(plot, sumDb(AUDIBLE_HZ.real(u))));
}

/** @param {Plot} plot @param {Point} node @param {number} index @param {boolean} selected */
function drawEqNode(plot, node, index, selected) {
  if (selected) plot.disc(node, 16, LIGHT.cyan, 0.16);
  plot.disc(node, 9, selected ? LIGHT.cyan : LIGHT.screen);
  plot.ring(node, 9, { color: selected ? LIGHT.cyan : LIGHT.white, alpha: 0.8, width: 1.25 });
  plot.label(`${index + 1}`, node, { color: selected ? LIGHT.screen : LIGHT.white, dy: 0.5 });
}

/** @param {Plot} screen @param {Scene} scene */
function drawEq(screen, scene) {
  const { app, p, state } = scene;
  const plot = screen.inset(EQ_AXES);
  const selected = EQ_BANDS[state.eqBand];
  plot.ruler(EQ_RULER);
  plot.scale(decibelMarks((db) => eqHeight(plot, db), [12, 6, 0, -6, -12]));
  plot.level(0.5, PEN.axis);
  plot.clipped(() => {
    const own = eqCurve(plot, [selected], scene);
    plot.polygon([[0, 0.5], ...own, [1, 0.5]], LIGHT.cyan, 0.16);
    plot.trace(own, { color: LIGHT.cyan, alpha: 0.45 });
    plot.glow(eqCurve(plot, EQ_BANDS, scene));
  });
  EQ_BANDS.forEach((band, index) => drawEqNode(plot, eqNode(plot, band, p), index, band === selected));

  if (!eqKnobsOf(selected).some(({ id }) => app.gestures.isRecent(id))) return;
  const node = eqNode(plot, selected, p);
  plot.plate(eqBandTexts(selected, p).join(" · "), node, { dy: node[1] > 0.75 ? 30 : -30 });
}
