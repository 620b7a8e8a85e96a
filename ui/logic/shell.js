// The render values of the frame around the screens: the header, the settings and the open module.

/** @param {Component} app */
function headerView(app) {
  const { preset, dirty, slot, undo, redo, on } = app.state;
  return {
    goHome: () => app.openTab(HOME_TAB),
    presetNumber: numberText(preset),
    presetName: app.currentPreset.name,
    presetStar: dirty ? " *" : "",
    previousPreset: () => app.loadPreset(app.state.preset - 1),
    nextPreset: () => app.loadPreset(app.state.preset + 1),
    openBrowser: () => app.setState({ browser: true }),
    knobs: [GLOBAL.input, GLOBAL.mix, GLOBAL.output].map((knob) => knobView(app, knob)),
    slot,
    toggleAB: () => app.toggleAB(),
    undo: () => app.undo(),
    redo: () => app.redo(),
    nothingToUndo: undo.length === 0,
    nothingToRedo: redo.length === 0,
    openSettings: () => app.setState({ settings: true }),
    on,
    powerText: on ? "ON" : "BYPASS",
    togglePower: () => app.setState((state) => ({ on: !state.on })),
  };
}

/** @param {Component} app */
function settingsView(app) {
  const close = () => app.setState({ settings: false });
  return {
    close,
    closeFromOutside: onOwnClick(close),
    rows: SETTINGS.map(({ key, label, names, values }) =>
      selectorView(label, names, values.indexOf(app.state[key]), (index) => app.setState({ [key]: values[index] })),
    ),
  };
}

/** @param {Component} app @param {string} module */
function moduleView(app, module) {
  const panel = PANELS[module];
  const frame = new Scene(app, module).heading(MODS.findIndex(({ id }) => id === module));
  if (panel instanceof FramedPanel) return { panel: panel.decorate(frame, app), markup: { framed: true } };
  return { panel: { ...frame, .../** @type {CustomPanel} */ (panel).view(app) }, markup: { [module]: true } };
}
