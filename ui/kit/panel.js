/** One moment of one module, as its panel and its display see it. */
class Scene {
  nowMs = performance.now();

  /** @param {Component} app @param {string} module */
  constructor(app, module) {
    this.app = app;
    this.module = module;
    this.state = app.state;
    this.p = app.state.p;
    this.on = this.p.mods[module].on;
    this.active = this.on && this.state.on;
    this.animated = this.on && this.state.anim;
    /** The clock of whatever moves for show. It stands while nothing may. */
    this.seconds = this.animated ? this.nowMs / 1000 : 0;
    this.subView = this.state.views[module] ?? 0;
    this.macros = MACROS.filter((macro) => macro.module === module);
  }

  /** @param {Knob} knob @param {KnobOptions} [options] */
  knob(knob, options) {
    const macro = this.macros.some((each) => this.app.panels[this.module].mainKnob(this.p, each.knob) === knob);
    return knobView(this.app, knob, { macro, ...options });
  }

  /** @param {Knob[]} knobs @param {KnobOptions} [options] */
  knobs(knobs, options) {
    return knobs.map((knob) => this.knob(knob, options));
  }

  /** @param {number} index the module's place in the chain */
  heading(index) {
    return {
      module: this.module,
      number: numberText(index),
      name: MODS[index].title ?? this.module,
      description: MODS[index].description,
      macros: this.macros,
      manual: this.macros.length === 0,
      on: this.on,
      active: this.active,
      switchText: this.on ? "ACTIVE" : "BYPASS",
      toggle: () => toggleModule(this.app, this.module),
    };
  }
}

/** Describes a panel by whichever of its sub-views is open. @param {Record<string, (scene: Scene) => object>} subViews */
const bySubView = (subViews) => (/** @type {Scene} */ scene) => {
  const open = (/** @type {number} */ index) =>
    scene.app.setState(({ views }) => ({ views: { ...views, [scene.module]: index } }));
  return {
    subViews: selectorView("", Object.keys(subViews), scene.subView, open).options,
    ...Object.values(subViews)[scene.subView](scene),
  };
};

/**
 * @typedef {object} PanelDefinition
 * @property {string} module
 * @property {Record<string, Control<any>> | Control<any>[]} controls
 * @property {(scene: Scene) => object} describe gives the panel's render values
 * @property {Record<string, (plot: Plot, scene: Scene) => void>} displays by the name of their canvas
 * @property {Feed<any>} [feed]
 * @property {boolean} [still] the displays change only with a render
 * @property {(p: Sound) => Knob} [firstKnob] where that depends on a setting
 * @property {(app: Component) => () => void} [watch] runs while the page lives, and returns how to stop it
 */

/** A stage's panel: its controls, its feed, and the loop that draws its displays while its tab is open. */
class Panel {
  /** @type {((() => void) | undefined)[]} */
  #stops = [];
  #frame = 0;

  /** @param {PanelDefinition} definition */
  constructor(definition) {
    this.definition = definition;
    this.module = definition.module;
    this.controls = Object.values(definition.controls);
  }

  /** @returns {Binding[]} */
  bindings() {
    return this.controls;
  }

  /** The knob whose position the module keeps at that place in `v`. @param {Sound} p @param {number} index */
  mainKnob(p, index) {
    if (index === 0 && this.definition.firstKnob) return this.definition.firstKnob(p);
    const knobs = this.controls.filter((control) => control instanceof Knob);
    return knobs.find(({ path }) => path[2] === "v" && path[3] === `${index}`) ?? knobs[index];
  }

  /** @param {Component} app @param {number} index */
  knobParams(app, index) {
    return this.mainKnob(app.state.p, index).gestureIds;
  }

  /** @param {Component} app */
  mount(app) {
    const { feed, watch } = this.definition;
    this.#stops = [feed?.subscribe(), watch?.(app), app.onRender(() => this.#frame || this.#draw(app))];
  }

  unmount() {
    for (const stop of this.#stops) stop?.();
    cancelAnimationFrame(this.#frame);
    this.#frame = 0;
  }

  /** @param {Component} app */
  scene(app) {
    const scene = new Scene(app, this.module);
    this.definition.feed?.advance(scene);
    return scene;
  }

  /** @param {Component} app */
  #draw(app) {
    this.#frame = 0;
    if (app.renderedTab !== this.module) return;
    const scene = this.scene(app);
    for (const [name, draw] of Object.entries(this.definition.displays))
      draw(Plot.of(name).cleared(app.state.size), scene);
    const moves = !this.definition.still && (scene.animated || this.definition.feed?.fresh);
    if (moves) this.#frame = requestAnimationFrame(() => this.#draw(app));
  }
}

/** A panel that fills the common frame. */
class FramedPanel extends Panel {
  /** @param {object} panel the frame's render values @param {Component} app */
  decorate(panel, app) {
    return Object.assign(panel, this.definition.describe(this.scene(app)));
  }
}

/** A panel with markup of its own. */
class CustomPanel extends Panel {
  /** @param {Component} app */
  view(app) {
    return this.definition.describe(this.scene(app));
  }
}
