/** @typedef {{ fs?: number, bpm?: number, intro?: boolean }} PluginInfo */

/** The page's one connection to the plug-in. In an ordinary browser every call does nothing. */
class Bridge {
  /** Nothing is sent or taken until it is settled whose values hold, the page's or the plug-in's. */
  ready = false;
  /** @type {Component | undefined} */
  #app;
  /** @type {Map<string, Link>} */
  #links = new Map();
  /** @type {((info: PluginInfo) => void)[]} */
  #infoListeners = [];
  /** @type {((stage: "props" | "sync") => void)[]} */
  #stageListeners = [];

  get available() {
    return Boolean(window.__JUCE__ && window.Juce);
  }

  /** Whether the plug-in has that native function. @param {string} name @returns {boolean} */
  offers(name) {
    return this.available && window.__JUCE__.initialisationData.__juce__functions.includes(name);
  }

  /** @param {string} name @param {...unknown} values @returns {Promise<any>} */
  async call(name, ...values) {
    return this.offers(name) ? window.Juce.getNativeFunction(name)(...values) : undefined;
  }

  /** Returns the function that stops listening. @param {string} event @param {(payload: any) => void} listener */
  listen(event, listener) {
    if (!this.available) return () => {};
    const token = window.__JUCE__.backend.addEventListener(event, listener);
    return () => void window.__JUCE__.backend.removeEventListener(token);
  }

  /** @param {(info: PluginInfo) => void} listener */
  onInfo(listener) {
    this.#infoListeners.push(listener);
    this.listen("tarnovelaInfo", listener);
  }

  /** @param {(payload: any) => void} listener */
  onMeters(listener) {
    this.listen("tarnovelaMeters", listener);
  }

  /** @param {(stage: "props" | "sync") => void} listener */
  onStage(listener) {
    this.#stageListeners.push(listener);
  }

  /** @param {Component} app @param {Binding[]} bindings */
  async attach(app, bindings) {
    if (!this.available) return;
    this.#app = app;
    this.#links = new Map(bindings.map((binding) => [binding.id, new Link(binding)]));
    const links = [...this.#links.values()];
    for (const link of links) link.follow(() => this.pull([link.binding]));

    const answer = this.call("tarnovelaInit");
    await Promise.all(links.map((link) => link.described()));
    for (const listener of this.#stageListeners) listener("props");

    const { fresh, intro, fs = 0 } = (await answer) ?? {};
    this.ready = true;
    for (const listener of this.#infoListeners) listener({ fs, intro });
    if (fresh) this.push(app.state.p, true);
    else this.pull(bindings);
    for (const listener of this.#stageListeners) listener("sync");
  }

  /** Sends every value that the plug-in does not have yet. @param {Sound} p */
  push(p, force = false) {
    if (this.ready) for (const link of this.#links.values()) link.send(p, force);
  }

  /** Takes the plug-in's values into the sound. That is no edit: it cannot be undone and leaves the preset clean.
   * @param {Binding[]} bindings */
  pull(bindings) {
    if (!this.ready || !this.#app) return;
    const current = this.#app.state.p;
    const changes = this.#linksOf(bindings.map(({ id }) => id))
      .map((link) => ({ link, value: link.receive() }))
      .filter(({ link, value }) => !link.relay.same(value, link.binding.read(current)));
    if (changes.length === 0) return;

    const p = structuredClone(current);
    const extra = {};
    for (const { link, value } of changes) link.binding.write(p, value, extra);
    this.#app.setState({ p, ...extra });
  }

  /** Opens the host's automation gestures. @param {string[]} ids */
  begin(ids) {
    for (const link of this.#linksOf(ids)) link.setDragged(true);
  }

  /** Closes them, after the last value has gone out inside them. @param {string[]} ids */
  end(ids) {
    if (this.#app) this.push(this.#app.state.p);
    for (const link of this.#linksOf(ids)) link.setDragged(false);
  }

  async uiGet() {
    return asText(await this.call("tarnovelaUiGet"));
  }

  /** @param {string} text */
  uiSet(text) {
    this.call("tarnovelaUiSet", text);
  }

  /** @param {string[]} ids */
  #linksOf(ids) {
    return ids.flatMap((id) => this.#links.get(id) ?? []);
  }
}

window.TarnovelaBridge = new Bridge();
