/** @type {Record<string, Panel>} */
const PANELS = Object.fromEntries(
  [
    window.TarnovelaGate,
    window.TarnovelaTune,
    window.TarnovelaFormant,
    eqPanel,
    window.TarnovelaComp,
    window.TarnovelaDeEss,
    window.TarnovelaDrive,
    window.TarnovelaDouble,
    window.TarnovelaMod,
    delayPanel,
    reverbPanel,
    window.TarnovelaLimiter,
  ].map((panel) => [panel.module, panel]),
);

/** Every control that keeps its value in the sound. @type {Control<any>[]} */
const CONTROLS = [...Object.values(GLOBAL), ...Object.values(PANELS).flatMap((panel) => panel.controls)];

/** One binding for each of the plug-in's parameters. @param {Component} app @returns {Binding[]} */
function allBindings(app) {
  /** The power switch is no part of the sound: presets, slots and undo leave it alone. @type {Binding} */
  const power = {
    id: "g_power",
    kind: "toggle",
    read: () => app.state.on,
    write: (_p, on, extra) => (extra.on = on),
  };
  return [...Object.values(GLOBAL), power, ...Object.values(PANELS).flatMap((panel) => panel.bindings())];
}
