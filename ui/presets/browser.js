const MARK_INTERVAL_MS = 400;
const MESSAGE_MS = 4000;
const LONGEST_PRESET_NAME = 64;

/** The preset browser, and the page's side of the user's presets. */
class PresetBrowser {
  /** @type {PresetStore} */
  #store = new LocalPresetStore();
  #folder = "";
  #sentMark = "";
  #focusPending = false;
  #form = {
    naming: false,
    name: "",
    /** The name is taken, and the next press replaces that preset. */
    confirm: false,
    /** The file whose delete cell has been clicked once. @type {string | null} */
    del: null,
    msg: "",
    msgAtMs: 0,
    busy: false,
  };

  /** @param {Component} app */
  async mount(app) {
    const bridge = window.TarnovelaBridge;
    if (bridge.offers("tarnovelaPresetList")) this.#store = nativePresetStore(bridge);
    app.onRender(() => this.#afterRender(app));

    // Marking starts only once the stored mark has been read, which it would otherwise overwrite.
    const reply = await this.#store.list().catch(() => null);
    this.applyList(app, reply);
    adoptMark(app, reply?.current);
    setInterval(() => this.#tick(app), MARK_INTERVAL_MS);
  }

  /** Takes a reply's list, and keeps the selection on its preset. @param {Component} app @param {any} reply */
  applyList(app, reply, selectFile = app.currentPreset.file) {
    if (!Array.isArray(reply?.items)) return;
    const user = /** @type {unknown[]} */ (reply.items).filter(isObject).map((item) => ({
      name: asText(item.name),
      user: true,
      file: asText(item.file),
      p: app.completeSound(item.p),
    }));
    const index = user.findIndex(({ file }) => file === selectFile);
    // A sound whose preset has gone stays, but no longer under that name.
    const orphaned = index < 0 && app.currentPreset.user;
    app.setState({
      user,
      ...(index >= 0 && { preset: app.factoryPresets.length + index }),
      ...(orphaned && { preset: 0, dirty: true }),
    });
    this.#folder = asText(reply.dir);
  }

  /** @param {Component} app */
  view(app) {
    const { naming, name, confirm, msg, busy } = this.#form;
    const close = () => app.setState({ browser: false });
    const cancel = () => this.#update(app, { naming: false, confirm: false });
    return {
      naming,
      name,
      confirm,
      busy,
      message: msg,
      count: app.presets.length,
      longestName: LONGEST_PRESET_NAME,
      folder: this.#folder,
      saveText: confirm ? "REPLACE" : naming ? "SAVE" : "SAVE CURRENT",
      rows: app.presets.map((preset, index) => this.#rowView(app, preset, index)),
      close,
      closeFromOutside: onOwnClick(close),
      cancel,
      save: () => (this.#form.naming ? this.#save(app) : this.#startNaming(app)),
      import: () => this.#import(app),
      reveal: () => this.#reveal(app),
      // Leave to replace one preset is no leave to replace another.
      type: (/** @type {{ target: HTMLInputElement }} */ { target }) =>
        this.#update(app, { name: target.value, confirm: false }),
      key: (/** @type {KeyboardEvent} */ { key, repeat, isComposing }) => {
        if (key === "Enter" && !repeat && !isComposing) this.#save(app);
        if (key === "Escape") cancel();
      },
    };
  }

  /** @param {Component} app @param {Preset} preset @param {number} index */
  #rowView(app, { name, p, user, file = "" }, index) {
    const armed = this.#form.del === file;
    return {
      name,
      user,
      armed,
      unarmed: !armed,
      number: numberText(index),
      dose: point(100 * p.dose),
      doseBar: barFill(p.dose),
      chosen: index === app.state.preset,
      load: () => app.loadPreset(index),
      remove: (/** @type {Event} */ event) => {
        event.stopPropagation();
        if (this.#form.del === file) this.#remove(app, file);
        else this.#update(app, { del: file });
      },
    };
  }

  /** @param {Component} app @param {object} patch */
  #update(app, patch) {
    Object.assign(this.#form, patch);
    app.setState({});
  }

  /** @param {Component} app @param {string} msg */
  #say(app, msg) {
    this.#update(app, { msg, msgAtMs: performance.now() });
  }

  /** @param {Component} app */
  #tick(app) {
    if (this.#form.msg && performance.now() - this.#form.msgAtMs > MESSAGE_MS) this.#say(app, "");
    const mark = currentMark(app);
    const text = JSON.stringify(mark);
    if (!window.TarnovelaBridge.ready || text === this.#sentMark) return;
    this.#sentMark = text;
    this.#store.mark?.(mark).catch(() => {});
  }

  /** @param {Component} app */
  #afterRender(app) {
    if (!app.state.browser) Object.assign(this.#form, { naming: false, confirm: false, del: null });
    const field = this.#focusPending && document.querySelector(".naming input");
    if (!(field instanceof HTMLInputElement)) return;
    this.#focusPending = false;
    field.focus();
    field.select();
  }

  /** @param {Component} app */
  #startNaming(app) {
    const { name, user } = app.currentPreset;
    this.#focusPending = true;
    this.#update(app, {
      naming: true,
      del: null,
      name: user ? name : `My mix ${twoDigits(app.state.user.length + 1)}`,
    });
  }

  /** Runs one operation at a time, and shows the message that it returns.
   * @param {Component} app @param {string} failure @param {() => Promise<string | undefined>} operation */
  async #run(app, failure, operation) {
    if (this.#form.busy) return;
    this.#update(app, { busy: true, del: null });
    const message = await operation().catch(() => undefined);
    this.#form.busy = false;
    this.#say(app, message ?? failure);
  }

  /** @param {Component} app */
  #save(app) {
    const name = this.#form.name.trim();
    if (!name) return this.#say(app, "Enter a name");
    this.#run(app, "Could not save", async () => {
      const reply = await this.#store.save(name, app.state.p, this.#form.confirm);
      this.#form.confirm = Boolean(reply.exists && !reply.ok);
      if (this.#form.confirm) return `"${name}" already exists`;
      if (!reply.ok) return asText(reply.error) || undefined;
      this.applyList(app, reply, reply.file);
      app.setState({ dirty: false });
      this.#form.naming = false;
      return `Saved to ${this.#folder || "the presets folder"}`;
    });
  }

  /** @param {Component} app @param {string} file */
  #remove(app, file) {
    this.#run(app, "Could not delete", async () => {
      const reply = await this.#store.remove(file);
      this.applyList(app, reply);
      return reply.ok ? "Preset moved to the trash" : undefined;
    });
  }

  /** @param {Component} app */
  #import(app) {
    this.#run(app, "Could not import", async () => {
      if (!this.#store.import) return "Import works inside the plugin";
      const reply = await this.#store.import();
      this.applyList(app, reply);
      if (reply.failed > 0) return `${reply.imported} imported · ${reply.failed} invalid`;
      return reply.imported > 0 ? `${reply.imported} imported` : "";
    });
  }

  /** @param {Component} app */
  #reveal(app) {
    this.#run(app, "Could not open the folder", async () => {
      if (!this.#store.reveal) return "The folder opens inside the plugin";
      return (await this.#store.reveal()) ? "" : undefined;
    });
  }
}

window.TarnovelaPresets = new PresetBrowser();
