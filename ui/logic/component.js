const TICK_MS = 80;
const UNDO_DEPTH = 50;
const DEFAULT_SENSITIVITY_PX = 200;
/** How long the page pretends to connect when there is no plug-in behind it. */
const STAND_ALONE_START_MS = 250;

/** @returns {PageState} */
const initialState = () => ({
  p: structuredClone(FACTORY_PRESETS[0].p),
  on: true,
  preset: 0,
  dirty: false,
  user: [],
  slot: "A",
  slots: { A: null, B: null },
  undo: [],
  redo: [],
  tab: HOME_TAB,
  views: {},
  browser: false,
  settings: false,
  keyPop: false,
  hovered: null,
  eqBand: 2,
  deEssListen: false,
  pianoBypasses: false,
  detecting: false,
  detectFailedAtMs: -Infinity,
  bpm: 120,
  fs: 48000,
  lv: SILENT_LEVELS,
  os: "2x",
  size: 1,
  anim: true,
});

/** Resolves once the fonts and the emblem have arrived, or have failed to. */
function resourcesSettled() {
  const emblem = Object.assign(new Image(), { src: "tarnovela-emblem.png" });
  const fonts = ["700 14px Manrope", '500 10px "IBM Plex Mono"'].map((font) => document.fonts.load(font));
  return Promise.allSettled([...fonts, emblem.decode()]);
}

/** The page: its state, and every way in which the sound changes. @extends {DCLogic<PageState>} */
class Component extends DCLogic {
  state = initialState();
  panels = PANELS;
  factoryPresets = FACTORY_PRESETS;
  completeSound = completeSound;
  /** @type {Gestures} */
  gestures = new Gestures(this);
  /** The tab whose markup is on the page. It lags `state.tab` until the next render. */
  renderedTab = HOME_TAB;
  #meters = new GlobalMeters();
  /** @type {InterfaceState} */
  #interfaceState = new InterfaceState(this);
  /** @type {Set<() => void>} */
  #renderListeners = new Set();

  componentDidMount() {
    setInterval(() => this.setState(({ lv, anim }) => ({ lv: this.#meters.next(lv, anim) })), TICK_MS);
    this.#connect(window.TarnovelaBridge);
    resourcesSettled().then(() => window.TarnovelaPoly.loading.reach("res"));
    for (const part of [...Object.values(PANELS), window.TarnovelaPoly, window.TarnovelaPresets]) part.mount(this);
  }

  componentDidUpdate() {
    this.renderedTab = this.state.tab;
    document.documentElement.classList.toggle("noanim", !this.state.anim);
    window.TarnovelaBridge.push(this.state.p);
    this.#interfaceState.saveUi();
    for (const listener of this.#renderListeners) listener();
  }

  renderVals() {
    const { tab, size, settings, browser } = this.state;
    return {
      size,
      scrolls: size > 1,
      closeKeyPopUp: (/** @type {Event} */ { target }) => {
        const inside = target instanceof Element && target.closest(".key");
        if (this.state.keyPop && !inside) this.setState({ keyPop: false });
      },
      header: headerView(this),
      key: keyView(this),
      settings: settings && settingsView(this),
      browser: browser && window.TarnovelaPresets.view(this),
      ...window.TarnovelaPoly.view(this),
      ...(tab !== HOME_TAB && moduleView(this, tab)),
    };
  }

  /** Returns the function that removes the listener. @param {() => void} listener */
  onRender(listener) {
    this.#renderListeners.add(listener);
    return () => void this.#renderListeners.delete(listener);
  }

  /** @param {string} tab */
  openTab(tab) {
    this.setState({ tab, keyPop: false, hovered: null });
  }

  get presets() {
    return [...FACTORY_PRESETS, ...this.state.user];
  }

  get currentPreset() {
    return this.presets[this.state.preset];
  }

  pushUndo() {
    this.setState(({ undo, p }) => ({ undo: [...undo, p].slice(-UNDO_DEPTH), redo: [] }));
  }

  /** Edits a copy of the sound and makes it the current one, without an undo entry. @param {Edit} edit */
  edit(edit) {
    const p = structuredClone(this.state.p);
    edit(p);
    this.setState({ p, dirty: true });
  }

  /** An edit that can be undone by itself. @param {Edit} edit */
  change(edit) {
    this.gestures.finish();
    this.pushUndo();
    this.edit(edit);
  }

  /**
   * The pointer-down handler of something that is dragged up and down like a knob.
   * @param {(p: Sound) => number} get @param {(p: Sound, position: number) => void} set
   * @param {{ ids: string[], onPress?: () => void }} options
   */
  drag(get, set, { ids, onPress }) {
    return (/** @type {PointerEvent} */ event) => {
      const start = get(this.state.p);
      const travelPx = this.props.sensitivity ?? DEFAULT_SENSITIVITY_PX;
      onPress?.();
      this.gestures.drag(event, ids, (p, _right, up) => set(p, clamp(start + up / travelPx)));
    };
  }

  undo() {
    this.#travel("undo", "redo");
  }

  redo() {
    this.#travel("redo", "undo");
  }

  toggleAB() {
    this.gestures.finish();
    const { p, slot, slots } = this.state;
    const other = slot === "A" ? "B" : "A";
    this.setState({ slots: { ...slots, [slot]: p }, slot: other, p: slots[other] ?? structuredClone(p), dirty: true });
  }

  /** Input, mix and output belong to the track, not to a preset, so they stay. @param {number} index */
  loadPreset(index) {
    const preset = wrap(index, this.presets.length);
    this.gestures.finish();
    this.pushUndo();
    this.setState(({ p }) => ({ p: { ...this.presets[preset].p, io: p.io }, preset, dirty: false, browser: false }));
  }

  /** @param {"undo" | "redo"} from @param {"undo" | "redo"} to */
  #travel(from, to) {
    this.gestures.finish();
    const { p, [from]: source, [to]: target } = this.state;
    if (source.length > 0)
      this.setState({ p: source[source.length - 1], [from]: source.slice(0, -1), [to]: [...target, p], dirty: true });
  }

  /** @param {Bridge} bridge */
  #connect(bridge) {
    const { loading } = window.TarnovelaPoly;
    const reach = async (/** @type {"props" | "sync"} */ stage) => {
      if (stage === "sync") await this.#interfaceState.loadUi();
      if (!this.state.anim) loading.skip();
      loading.reach(stage);
    };
    bridge.onInfo(({ fs = 0, bpm = 0, intro }) => {
      this.setState({ ...(fs > 0 && { fs }), ...(bpm > 0 && { bpm }) });
      if (intro === false) loading.skip();
    });
    bridge.onMeters((payload) => this.#meters.receive(payload));
    bridge.onStage(reach);
    bridge.attach(this, allBindings(this));
    if (!bridge.available) setTimeout(() => reach("props").then(() => reach("sync")), STAND_ALONE_START_MS);
  }
}
