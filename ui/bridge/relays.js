// The framework's three kinds of relay, behind one face that speaks in the parameter's own unit.

/** Sliders differ by rounding on their way through the host; within this share of the range they count as equal. */
const SLIDER_TOLERANCE = 1e-5;

/**
 * @typedef {object} Relay
 * @property {any} state the framework's own object
 * @property {() => boolean} hasProperties
 * @property {() => any} get
 * @property {(value: any) => void} set
 * @property {(a: any, b: any) => boolean} same
 */

/** @type {Record<Binding["kind"], (id: string) => Relay>} */
const RELAYS = {
  slider(id) {
    const state = window.Juce.getSliderState(id);
    const span = () => state.properties.end - state.properties.start;
    return {
      state,
      hasProperties: () => state.properties.parameterIndex >= 0,
      get: () => state.getScaledValue(),
      set: (value) =>
        state.setNormalisedValue(clamp((value - state.properties.start) / span()) ** state.properties.skew),
      same: (a, b) => Math.abs(a - b) <= SLIDER_TOLERANCE * span(),
    };
  },
  toggle(id) {
    const state = window.Juce.getToggleState(id);
    return {
      state,
      hasProperties: () => state.properties.parameterIndex >= 0,
      get: () => Boolean(state.getValue()),
      set: (value) => state.setValue(value),
      same: (a, b) => a === b,
    };
  },
  choice(id) {
    const state = window.Juce.getComboBoxState(id);
    return {
      state,
      hasProperties: () => state.properties.choices.length > 0,
      get: () => state.getChoiceIndex(),
      set: (index) => state.setChoiceIndex(index),
      same: (a, b) => a === b,
    };
  },
};

/** For this long after the page has sent a value, what comes back is taken for its echo. */
const ECHO_MS = 250;

/** One binding with its relay, and what last went between them. */
class Link {
  dragged = false;
  #sentAtMs = -Infinity;
  /** @type {unknown} */
  #last;

  /** @param {Binding} binding */
  constructor(binding) {
    this.binding = binding;
    this.relay = RELAYS[binding.kind](binding.id);
  }

  /** Resolves once the plug-in has described the parameter. @returns {Promise<void>} */
  described() {
    return new Promise((resolve) => {
      const check = () => this.relay.hasProperties() && resolve();
      this.relay.state.propertiesChangedEvent.addListener(check);
      check();
    });
  }

  /** While the page is moving the parameter, what the plug-in says of it is out of date. */
  get #busy() {
    return this.dragged || performance.now() - this.#sentAtMs < ECHO_MS;
  }

  /** Calls `take` after each value from the plug-in. One that comes while the link is busy may be no echo but the
   * host's last word, so the relay is looked at again afterwards. @param {() => void} take */
  follow(take) {
    let retry = 0;
    const offer = () => {
      clearTimeout(retry);
      if (this.#busy) retry = setTimeout(offer, ECHO_MS);
      else take();
    };
    this.relay.state.valueChangedEvent.addListener(offer);
  }

  /** @param {Sound} p @param {boolean} force */
  send(p, force) {
    const value = this.binding.read(p);
    if (!force && this.relay.same(value, this.#last)) return;
    this.#last = value;
    this.#sentAtMs = performance.now();
    this.relay.set(value);
  }

  /** The plug-in's value, which will not be sent back to it. */
  receive() {
    return (this.#last = this.relay.get());
  }

  /** @param {boolean} dragged */
  setDragged(dragged) {
    if (this.binding.kind !== "slider" || dragged === this.dragged) return;
    this.dragged = dragged;
    if (dragged) this.relay.state.sliderDragStarted();
    else this.relay.state.sliderDragEnded();
  }
}
