/** Wheel and key steps closer together than this are one movement. */
const BURST_GAP_MS = 500;
const TIP_LINGER_MS = 900;
const FINE_DRAG_SPEED = 0.25;

/** Turns each movement of a control into one undo entry and one automation gesture. Only one is open at a time. */
class Gestures {
  /** @type {{ ids: string[], stepping: boolean, edited: boolean, stop: () => void } | null} */
  #open = null;
  #lastEdit = { ids: /** @type {string[]} */ ([]), atMs: -Infinity };
  #burstTimer = 0;

  /** @param {Component} app */
  constructor(app) {
    this.app = app;
  }

  /**
   * Follows the pointer until it is released. `move` gets the whole travel in pixels, rightwards and upwards.
   * @param {PointerEvent} press @param {string[]} ids @param {(p: Sound, right: number, up: number) => void} move
   */
  drag(press, ids, move) {
    if (press.button !== 0) return;
    const listening = new AbortController();
    this.#begin(ids, false, () => listening.abort());

    // The travel is summed step by step, so that pressing Shift on the way does not make the value jump.
    let [last, right, up] = [press, 0, 0];
    const follow = (/** @type {PointerEvent} */ event) => {
      if (event.clientX === last.clientX && event.clientY === last.clientY) return;
      const speed = event.shiftKey ? FINE_DRAG_SPEED : 1;
      right += speed * (event.clientX - last.clientX);
      up += speed * (last.clientY - event.clientY);
      last = event;
      this.#edit((p) => move(p, right, up));
    };
    const { signal } = listening;
    window.addEventListener("pointermove", follow, { signal });
    for (const type of ["pointerup", "pointercancel", "blur"])
      window.addEventListener(type, () => this.finish(), { signal });
  }

  /** One step of the wheel or a key. @param {string[]} ids @param {Edit} edit */
  step(ids, edit) {
    if (this.#open && !this.#open.stepping) return;
    if (this.#open?.ids.join() !== ids.join()) this.#begin(ids, true, () => clearTimeout(this.#burstTimer));
    clearTimeout(this.#burstTimer);
    this.#burstTimer = setTimeout(() => this.finish(), BURST_GAP_MS);
    this.#edit(edit);
  }

  /** A jump, such as a reset to the default. @param {string[]} ids @param {Edit} edit */
  once(ids, edit) {
    this.app.change(edit);
    this.#lastEdit = { ids, atMs: performance.now() };
  }

  finish() {
    if (!this.#open) return;
    const { ids, stop } = this.#open;
    this.#open = null;
    stop();
    window.TarnovelaBridge.end(ids);
  }

  /** Whether a parameter is being moved, or was a moment ago. @param {string} id */
  isRecent(id) {
    const { ids, atMs } = this.#lastEdit;
    return Boolean(this.#open?.ids.includes(id)) || (ids.includes(id) && performance.now() - atMs < TIP_LINGER_MS);
  }

  /** @param {string[]} ids @param {boolean} stepping @param {() => void} stop */
  #begin(ids, stepping, stop) {
    this.finish();
    this.#open = { ids, stepping, edited: false, stop };
    window.TarnovelaBridge.begin(ids);
  }

  /** The undo entry waits for the first edit, so that a mere click neither adds one nor empties the redo list.
   * @param {Edit} edit */
  #edit(edit) {
    if (!this.#open) return;
    if (!this.#open.edited) this.app.pushUndo();
    this.#open.edited = true;
    this.#lastEdit = { ids: this.#open.ids, atMs: performance.now() };
    this.app.edit(edit);
  }
}
