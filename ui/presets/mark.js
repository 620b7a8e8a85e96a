// The mark tells a later editor which preset was loaded, and whether it had been changed.

/** @param {Component} app */
function currentMark(app) {
  const { name, file = "", user } = app.currentPreset;
  const { preset, dirty, p } = app.state;
  return { name, file, idx: user ? -1 : preset, dirty, dose: p.dose, doseV: p.doseV, m: p.m };
}

/** The index of the preset that a mark names, or −1. @param {Component} app @param {Record<string, any>} mark */
function markedPreset(app, { file, idx, name }) {
  if (file) return app.presets.findIndex((preset) => preset.file === file);
  return app.factoryPresets.findIndex((preset, index) => index === idx && preset.name === name);
}

/**
 * The mark's dose is left alone: the host may have moved that parameter since, and the plug-in's value holds.
 * @param {Component} app @param {unknown} mark
 */
function adoptMark(app, mark) {
  if (!isObject(mark)) return;
  const index = markedPreset(app, mark);
  const { p, preset } = app.state;
  const amount = (/** @type {string} */ key) => (Number.isFinite(mark.m?.[key]) ? clamp(mark.m[key]) : p.m[key]);
  const m = Object.fromEntries(Object.keys(p.m).map((key) => [key, amount(key)]));
  app.setState({ preset: index < 0 ? preset : index, dirty: Boolean(mark.dirty) || index < 0, p: { ...p, m } });
}
