// Builds the render values of the controls that every screen shares.

const KNOB_SWEEP_DEGREES = 270;
/** The length of a knob's arc in the units of its drawing. */
const KNOB_ARC_LENGTH = (TURN * 46 * KNOB_SWEEP_DEGREES) / 360;
const FINE_STEP = 0.002;
const WHEEL_STEP = 0.02;
const ARROW_STEP = 0.01;
/** @type {Record<string, number>} */
const ARROW_DIRECTIONS = { ArrowUp: 1, ArrowRight: 1, ArrowDown: -1, ArrowLeft: -1 };
/** @type {Record<string, number>} */
const END_POSITIONS = { Home: 0, End: 1 };

/** The names whose flags are set, for a class attribute. @param {Record<string, unknown>} flags */
function classes(flags) {
  return Object.keys(flags)
    .filter((name) => flags[name])
    .join(" ");
}

/** Takes a wheel event for the page: 1 for up, −1 for down. With Shift, browsers report it as sideways.
 * @param {WheelEvent} event */
function takeWheel(event) {
  event.preventDefault();
  return -Math.sign(event.deltaY || event.deltaX);
}

/**
 * @typedef {object} KnobOptions
 * @property {string} [label]
 * @property {string} [text]
 * @property {string} [tip]
 * @property {boolean} [large]
 * @property {boolean} [macro] a macro drives it
 * @property {boolean} [dimmed] it has no effect at present
 * @property {boolean} [disabled] it is dimmed, and cannot be moved either
 * @property {boolean} [precise] it takes the wheel and the keyboard, and shows its exact value
 * @property {string[]} [gestureIds]
 * @property {() => void} [onPress]
 * @property {(p: Sound, position: number) => void} [setPosition]
 */

/** @param {Component} app @param {Knob} knob @param {KnobOptions} options */
function knobDragging(app, knob, { gestureIds = knob.gestureIds, setPosition, onPress }) {
  return {
    press: app.drag((p) => knob.position(p), setPosition ?? knob.setPosition.bind(knob), { ids: gestureIds, onPress }),
    reset: () => app.gestures.once(gestureIds, (p) => knob.reset(p)),
  };
}

/** @param {Component} app @param {Knob} knob */
function knobStepping(app, knob) {
  const moveTo = (/** @type {number} */ position) =>
    app.gestures.step(knob.gestureIds, (p) => knob.setPosition(p, position));
  /** @param {number} direction @param {boolean} fine @param {number} step */
  const moveBy = (direction, fine, step) => moveTo(knob.position(app.state.p) + direction * (fine ? FINE_STEP : step));
  return {
    tabIndex: 0,
    exact: app.gestures.isRecent(knob.id) && `${comma(knob.read(app.state.p), 2)} ${knob.row.unit}`,
    wheel: (/** @type {WheelEvent} */ event) => moveBy(takeWheel(event), event.shiftKey, WHEEL_STEP),
    key(/** @type {KeyboardEvent} */ event) {
      if (event.key in ARROW_DIRECTIONS) moveBy(ARROW_DIRECTIONS[event.key], event.shiftKey, ARROW_STEP);
      else if (event.key in END_POSITIONS) moveTo(END_POSITIONS[event.key]);
      else if (["Enter", "Delete"].includes(event.key)) app.gestures.once(knob.gestureIds, (p) => knob.reset(p));
      else return;
      event.preventDefault();
    },
  };
}

/** @param {Component} app @param {Knob} knob @param {KnobOptions} options */
function knobView(app, knob, options = {}) {
  const { large, macro, dimmed, disabled = false, precise } = options;
  const { range, label, tip } = knob.row;
  const position = knob.position(app.state.p);
  // The arc of a knob that both cuts and boosts grows from its zero.
  const origin = range.min < 0 && range.max > 0 ? range.unreal(0) : 0;
  const [from, length] = [Math.min(origin, position), Math.abs(position - origin)];
  return {
    id: knob.id,
    label: options.label ?? label,
    tip: options.tip ?? tip,
    text: options.text ?? knob.text(app.state.p),
    position: point(position, 3),
    degrees: point((position - 0.5) * KNOB_SWEEP_DEGREES, 1),
    arcStart: point(-from * KNOB_ARC_LENGTH, 1),
    arcLength: point(length * KNOB_ARC_LENGTH, 1),
    classes: classes({ large, macro, dimmed: dimmed || disabled }),
    disabled,
    tabIndex: -1,
    ...(!disabled && knobDragging(app, knob, options)),
    ...(!disabled && precise && knobStepping(app, knob)),
  };
}

/**
 * A label and a row of buttons, of which one is chosen.
 * @param {string} label @param {string[]} names @param {number} chosen @param {(index: number) => void} choose
 * @param {object[]} details further render values for each button
 */
function selectorView(label, names, chosen, choose, details = []) {
  return {
    label,
    options: names.map((name, i) => ({ name, chosen: i === chosen, choose: () => choose(i), ...details[i] })),
  };
}

/** @param {Component} app @param {string} label @param {Choice} choice @param {object[]} [details] */
function choiceView(app, label, choice, details) {
  const choose = (/** @type {number} */ index) => app.change((p) => choice.write(p, index));
  return selectorView(label, choice.names, choice.read(app.state.p), choose, details);
}

/** @param {Component} app @param {string} label @param {Toggle} toggle @param {string[]} names for off and on */
function toggleView(app, label, toggle, names) {
  const choose = (/** @type {number} */ index) => app.change((p) => toggle.write(p, index === 1));
  return selectorView(label, names, Number(toggle.read(app.state.p)), choose);
}

/** @param {Record<string, string>} texts by label */
const readouts = (texts) => Object.entries(texts).map(([label, text]) => ({ label, text }));

/**
 * Where a bar's fill stands, written into the fill's own style. Handed down as a custom property of the bar, each new
 * level took WebKitGTK memory that it gave back only minutes later, if ever.
 * @param {number} level 0..1
 */
const barFill = (level) => `translateX(${point(100 * level - 100, 1)}%)`;

/** @param {string} label @param {string} text @param {number} level @param {number} peak both 0..1 */
const meterView = (label, text, level, peak = 0) => ({ label, text, level: barFill(level), peak: barFill(peak) });

/** A stage's IN and OUT meters with their peaks. @param {{ input: MeterReading, output: MeterReading }} track */
function stageMetersView({ input, output }) {
  return Object.entries({ IN: input, OUT: output }).map(([label, { peakDb, rmsDb }]) =>
    meterView(label, commaFmt.level(peakDb), dbN(rmsDb), dbN(peakDb)),
  );
}

/** What the colours on a screen stand for. @param {Record<string, string>} colors by name */
const legendView = (colors) => Object.entries(colors).map(([name, color]) => ({ name, color }));

/** A click handler that ignores clicks on the element's children. @param {() => void} act */
const onOwnClick = (act) => (/** @type {Event} */ event) => event.target === event.currentTarget && act();
