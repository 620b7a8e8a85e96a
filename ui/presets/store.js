const LOCAL_PRESETS_KEY = "tarnovela.userPresets";

/**
 * Where the user's presets are kept. Every operation resolves to the plug-in's reply, or to one like it.
 * @typedef {object} PresetStore
 * @property {() => Promise<any>} list
 * @property {(name: string, p: Sound, overwrite: boolean) => Promise<any>} save
 * @property {(file: string) => Promise<any>} remove
 * @property {(mark: object) => Promise<any>} [mark]
 * @property {() => Promise<any>} [import]
 * @property {() => Promise<any>} [reveal]
 */

/** @param {Bridge} bridge @returns {PresetStore} */
const nativePresetStore = (bridge) => ({
  list: () => bridge.call("tarnovelaPresetList"),
  save: (name, p, overwrite) => bridge.call("tarnovelaPresetSave", name, "", p, overwrite),
  remove: (file) => bridge.call("tarnovelaPresetDelete", file),
  mark: (mark) => bridge.call("tarnovelaPresetMark", mark),
  import: () => bridge.call("tarnovelaPresetImport"),
  reveal: () => bridge.call("tarnovelaPresetReveal"),
});

/** Stands in for the preset folder in an ordinary browser. @implements {PresetStore} */
class LocalPresetStore {
  async list() {
    const items = this.#read().sort((a, b) => asText(a.name).localeCompare(asText(b.name), "en", { numeric: true }));
    return { dir: "localStorage", items };
  }

  /** @param {string} name @param {Sound} p @param {boolean} overwrite */
  async save(name, p, overwrite) {
    const file = `${name.trim()}.tarnovela`;
    const others = this.#readWithout(file);
    if (others.length < this.#read().length && !overwrite) return { ok: false, exists: true, file };
    this.#write([...others, { name: name.trim(), cat: "", file, modified: Date.now(), p }]);
    return { ok: true, file, ...(await this.list()) };
  }

  /** @param {string} file */
  async remove(file) {
    const others = this.#readWithout(file);
    const ok = others.length < this.#read().length;
    this.#write(others);
    return { ok, ...(await this.list()) };
  }

  #read() {
    const stored = parseJson(localStorage.getItem(LOCAL_PRESETS_KEY));
    return Array.isArray(stored) ? stored.filter(isObject) : [];
  }

  /** @param {string} file */
  #readWithout(file) {
    return this.#read().filter((item) => asText(item.file).toLowerCase() !== file.toLowerCase());
  }

  /** @param {object[]} items */
  #write(items) {
    localStorage.setItem(LOCAL_PRESETS_KEY, JSON.stringify(items));
  }
}
