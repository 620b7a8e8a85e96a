const STRIP_SEGMENTS = 6;
const STRIP_GROUPS = [...new Set(MODS.map(({ group }) => group))];

/** @param {Component} app @param {(typeof MODS)[number]} module */
function stripKeyView(app, module) {
  const { p, on, tab, hovered, lv, anim } = app.state;
  const { id } = module;
  const index = MODS.indexOf(module);
  const lit = on && p.mods[id].on;
  // An ornament: it follows the dose and the output, not the module's own level.
  const sway = anim ? Math.sin(performance.now() / 260 + 1.7 * index) : 0;
  const level = lit ? clamp(lv.o * (0.55 + 0.6 * p.dose) * (1 + 0.2 * sway)) : 0;
  return {
    id,
    number: twoDigits(index + 1),
    name: module.keyName ?? id,
    lit,
    // Whole segments, as a scale in the lit part's own style rather than a custom property: see `barFill`.
    fill: `scaleX(${point(Math.round(level * STRIP_SEGMENTS) / STRIP_SEGMENTS, 3)})`,
    chosen: tab === id,
    classes: classes({ lit, hinted: hovered === id }),
    open: () => app.openTab(app.state.tab === id ? HOME_TAB : id),
    toggle: () => toggleModule(app, id),
  };
}

/** @param {Component} app */
const stripView = (app) => ({
  atHome: app.state.tab === HOME_TAB,
  groups: STRIP_GROUPS.map((name) => ({
    name,
    keys: MODS.filter(({ group }) => group === name).map((module) => stripKeyView(app, module)),
  })),
});
