/** From this version on the plug-in applies the dose itself. Before it, the dose was baked into the knobs. */
const DOSE_V = 2;
/** The dose that leaves every stage as set. */
const NEUTRAL_DOSE = 0.5;

const BASE = { dose: 1, m: { tune: 0.65, tone: 0.6, space: 0.4, air: 0.55 } };

/** What each macro moves in a base sound: a parameter, and its knob's position at the macro's 0 and at its 1.
 * @type {Record<string, Record<string, [number, number]>>} */
const MAP = {
  tune: { tune_amount: [0.2, 1], tune_retune: [0.7, 0.08], double_amount: [0, 0.5] },
  tone: { eq_low_gain: [0.75, 0.3], eq_high_gain: [0.35, 0.8], drive_amount: [0, 0.7], deess_range: [0.4, 0.7] },
  space: { mod_mix: [0.3, 0.8], dly_mix: [0, 0.45], rev_size: [0.3, 0.9], rev_mix: [0, 0.6] },
  air: { eq_air_gain: [0.5, 0.95], double_width: [0.3, 0.9] },
};

const CONTROLS_BY_ID = Object.fromEntries(CONTROLS.map((control) => [control.id, control]));

/** Every control at its default, then shaped by the macros. @param {{ dose: number, m: Sound["m"] }} base */
function build({ dose, m }) {
  const mods = Object.fromEntries(MODS.map(({ id }) => [id, { on: true, v: [], x: {} }]));
  const p = /** @type {Sound} */ (/** @type {unknown} */ ({ dose: NEUTRAL_DOSE, doseV: DOSE_V, m: { ...m }, mods }));
  for (const control of CONTROLS) control.reset(p);
  p.mods.FORMANT.on = false;
  for (const [macro, targets] of Object.entries(MAP))
    for (const [id, [from, to]] of Object.entries(targets))
      CONTROLS_BY_ID[id].store(p, lerp(from, to, m[macro] * dose));
  return p;
}

/** A sound from before the dose version sounds as it was saved at the neutral dose. @param {Record<string, any>} p */
const doseFix = (p) => (p.doseV === DOSE_V ? p : { ...p, dose: NEUTRAL_DOSE, doseV: DOSE_V });

/** Gives a stored value the shape of `base`. Keys that the base lacks are kept: a later version may know them.
 * @param {any} base @param {any} value @returns {any} */
function fit(base, value) {
  if (base === null) return value;
  if (Array.isArray(base)) return base.map((item, i) => fit(item, Array.isArray(value) ? value[i] : undefined));
  if (isObject(base)) {
    const own = isObject(value) ? value : {};
    return { ...own, ...Object.fromEntries(Object.keys(base).map((key) => [key, fit(base[key], own[key])])) };
  }
  const usable = typeof value === typeof base && (typeof value !== "number" || Number.isFinite(value));
  return usable ? value : base;
}

/** Makes a whole and legal sound of whatever a file or a project holds. @param {unknown} stored @returns {Sound} */
function completeSound(stored) {
  const p = fit(build(BASE), doseFix(isObject(stored) ? stored : {}));
  for (const control of CONTROLS) control.legalise(p);
  return p;
}
