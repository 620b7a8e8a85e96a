// What the page keeps in the host's project beside the parameters: the A/B slots and the settings.

const SAVE_AFTER_QUIET_MS = 600;

/** @type {{ key: "os" | "size" | "anim", label: string, names: string[], values: unknown[] }[]} */
const SETTINGS = [
  { key: "os", label: "Oversampling", names: ["1x", "2x", "4x"], values: ["1x", "2x", "4x"] },
  { key: "size", label: "Interface size", names: ["90%", "100%", "125%"], values: [0.9, 1, 1.25] },
  { key: "anim", label: "Animations", names: ["ON", "OFF"], values: [true, false] },
];

/** Whatever is usable in a stored text. @param {string} text @returns {Partial<PageState>} */
function parseInterfaceState(text) {
  const stored = parseJson(text);
  if (!isObject(stored)) return {};
  const slotSound = (/** @type {unknown} */ p) => (isObject(p) ? completeSound(p) : null);
  const settings = SETTINGS.filter(({ key, values }) => values.includes(stored[key]));
  return {
    ...Object.fromEntries(settings.map(({ key }) => [key, stored[key]])),
    ...(["A", "B"].includes(stored.slot) && { slot: stored.slot }),
    ...(isObject(stored.slots) && { slots: { A: slotSound(stored.slots.A), B: slotSound(stored.slots.B) } }),
  };
}

class InterfaceState {
  /** Saving before the stored text has been read would overwrite it with the defaults. */
  #loaded = false;
  /** @type {unknown[]} */
  #seen = [];
  #timer = 0;

  /** @param {Component} app */
  constructor(app) {
    this.app = app;
  }

  async loadUi() {
    this.app.setState(parseInterfaceState(await window.TarnovelaBridge.uiGet()));
    this.#loaded = true;
  }

  saveUi() {
    const { slots, slot, p, anim, size, os } = this.app.state;
    const current = [slots, slot, p, anim, size, os];
    if (!this.#loaded || current.every((value, i) => value === this.#seen[i])) return;
    this.#seen = current;
    clearTimeout(this.#timer);
    this.#timer = setTimeout(
      () => window.TarnovelaBridge.uiSet(JSON.stringify({ slot, slots: { ...slots, [slot]: p }, anim, size, os })),
      SAVE_AFTER_QUIET_MS,
    );
  }
}
