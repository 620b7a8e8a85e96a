// A control is declared once. Its binding, its default, its legal values and its gesture all follow from that row.

/**
 * How a control keeps its value in the sound. `legal` takes whatever of the right type a file may hold.
 * @template Value
 * @typedef {{ legal(stored: any): any, decode(stored: any): Value, encode(value: Value): any }} Keeping
 */

/** @param {ValueRange} range @returns {Keeping<number>} */
const keptAsPosition = (range) => ({ legal: (stored) => clamp(stored), decode: range.real, encode: range.unreal });

/** @param {ValueRange} range @returns {Keeping<number>} */
const keptAsValue = ({ min, max }, perUnit = 1) => ({
  legal: (stored) => clamp(stored, min / perUnit, max / perUnit),
  decode: (stored) => stored * perUnit,
  encode: (value) => clamp(value, min, max) / perUnit,
});

/** @param {ValueRange} range @returns {Keeping<number>} */
function keptAsIndex({ max }) {
  const legal = (/** @type {number} */ index) => clamp(Math.round(index), 0, max);
  return { legal, decode: legal, encode: legal };
}

/** An unknown name counts as the first. @param {string[]} names @returns {Keeping<number>} */
const keptAsName = (names) => ({
  legal: (stored) => (names.includes(stored) ? stored : names[0]),
  decode: (stored) => names.indexOf(stored),
  encode: (index) => names[index] ?? names[0],
});

/** One parameter's place in the sound. @template Value @implements {Binding} */
class Control {
  /**
   * @param {{ id: string, at: string }} row `at` is a dotted path
   * @param {Binding["kind"]} kind @param {Keeping<Value>} keeping @param {unknown} storedDefault
   */
  constructor({ id, at }, kind, keeping, storedDefault) {
    this.id = id;
    this.kind = kind;
    this.path = at.split(".");
    this.keeping = keeping;
    this.storedDefault = storedDefault;
  }

  /** @param {Sound} p @returns {any} */
  stored(p) {
    return this.path.reduce((/** @type {any} */ owner, key) => owner[key], p);
  }

  /** Creates the lists and objects on the way, which is how the base sound gets its shape.
   * @param {Sound} p @param {unknown} value */
  store(p, value) {
    /** @type {any} */
    let owner = p;
    const last = this.path.length - 1;
    for (let i = 0; i < last; i++) owner = owner[this.path[i]] ??= /^\d/.test(this.path[i + 1]) ? [] : {};
    owner[this.path[last]] = value;
  }

  /** @param {Sound} p */
  read(p) {
    return this.keeping.decode(this.stored(p));
  }

  /** @param {Sound} p @param {Value} value */
  write(p, value) {
    this.store(p, this.keeping.encode(value));
  }

  /** @param {Sound} p */
  reset(p) {
    this.store(p, this.storedDefault);
  }

  /** @param {Sound} p */
  legalise(p) {
    this.store(p, this.keeping.legal(this.stored(p)));
  }
}

/** @extends {Control<boolean>} */
class Toggle extends Control {
  /** @param {{ id: string, at: string, initial: boolean }} row */
  constructor(row) {
    super(row, "toggle", { legal: Boolean, decode: Boolean, encode: Boolean }, row.initial);
  }

  /** @param {Sound} p */
  flip(p) {
    this.write(p, !this.read(p));
  }
}

/** @extends {Control<number>} */
class Choice extends Control {
  /** @param {{ id: string, at: string, names: string[], initial: number, byName?: boolean }} row */
  constructor(row) {
    const keeping = row.byName ? keptAsName(row.names) : keptAsIndex(indexRange(row.names));
    super(row, "choice", keeping, keeping.encode(row.initial));
    this.names = row.names;
  }

  /** @param {Sound} p */
  text(p) {
    return this.names[this.read(p)];
  }
}

/**
 * @typedef {object} KnobRow
 * @property {string} id
 * @property {string} at
 * @property {string} label
 * @property {ValueRange} range
 * @property {(value: number, p: Sound) => string} text
 * @property {number} [initial] the default as a value,
 * @property {number} [initialPosition] or as a position
 * @property {(range: ValueRange) => Keeping<number>} [kept] as a position unless said otherwise
 * @property {Binding["kind"]} [kind] "choice" for a knob that steps through a list
 * @property {string} [unit] follows the exact value in the knob's tip
 * @property {string} [tip]
 */

/** @extends {Control<number>} */
class Knob extends Control {
  /** @param {KnobRow} row */
  constructor(row) {
    const keeping = (row.kept ?? keptAsPosition)(row.range);
    super(row, row.kind ?? "slider", keeping, row.initialPosition ?? keeping.encode(row.initial ?? 0));
    this.row = row;
    /** The parameters whose automation gesture a drag opens. Only sliders have gestures. */
    this.gestureIds = this.kind === "slider" ? [this.id] : [];
  }

  /** @param {Sound} p */
  position(p) {
    return this.row.range.unreal(this.read(p));
  }

  /** @param {Sound} p @param {number} position */
  setPosition(p, position) {
    this.write(p, this.row.range.real(clamp(position)));
  }

  /** @param {Sound} p */
  text(p) {
    return this.row.text(this.read(p), p);
  }
}

/** @param {Omit<KnobRow, "range" | "text"> & Partial<KnobRow>} row */
const percentKnob = (row) => new Knob({ range: PERCENT, text: fmt.pct, unit: "%", ...row });

/** A knob that steps through note values. @param {Omit<KnobRow, "range" | "text">} row @param {Division[]} divisions */
const divisionKnob = (row, divisions) =>
  new Knob({ ...row, kind: "choice", range: indexRange(divisions), text: (index) => divisions[index].name });

/** @typedef {{ name: string, beats: number }} Division */

/** Note values by name: "1/8" is half a beat, a "T" makes it a triplet and a "D" dots it.
 * @param {string[]} names @returns {Division[]} */
function divisionsNamed(names) {
  return names.map((name) => {
    const [count, per] = name.split("/").map((number) => parseInt(number));
    const stretch = name.endsWith("T") ? 2 / 3 : name.endsWith("D") ? 1.5 : 1;
    return { name, beats: ((4 * count) / per) * stretch };
  });
}

/**
 * Places a module's controls under its entry in the sound, and adds its on switch.
 * @template {Record<string, Control<any>>} Rows
 * @param {string} module @param {string} switchId @param {Rows} rows
 */
function moduleControls(module, switchId, rows) {
  const controls = { on: new Toggle({ id: switchId, at: "on", initial: true }), ...rows };
  for (const control of Object.values(controls)) control.path.unshift("mods", module);
  return controls;
}

/**
 * The value of each control, under the control's own key.
 * @template {Record<string, Control<any>>} Controls
 * @param {Controls} controls @param {Sound} p
 * @returns {{ [Key in keyof Controls]: ReturnType<Controls[Key]["read"]> }}
 */
function valuesOf(controls, p) {
  /** @type {any} */
  const values = {};
  for (const key in controls) values[key] = controls[key].read(p);
  return values;
}
