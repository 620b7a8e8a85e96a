// Drives the page in Chromium. Its clock stands still unless a test lets time pass, so no test depends on the
// machine's speed.
import assert from "node:assert/strict";
import { after, before } from "node:test";
import { WINDOW, addStandIn, pageFiles } from "./built-page.mjs";
import { collectProblems, launchChromium, serveFiles } from "./chromium.mjs";

/** Long enough for a render and for the plug-in's answer, and shorter than any of the page's own delays. */
const MOMENT_MS = 50;
const PATIENCE_MS = 120000;

let browser, server;
before(async () => ([browser, server] = await Promise.all([launchChromium(), serveFiles(pageFiles)])));
after(async () => {
  await browser.close();
  server.close();
});

export function assertNear(actual, expected, tolerance, what = "value") {
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what} is ${actual}, expected ${expected}`);
}

export const knob = (id) => `[data-parameter="${id}"]`;
export const titled = (title) => `[title^="${title}"]`;
export const option = (label, name) => `[role="group"][aria-label="${label}"] button:text-is("${name}")`;
export const SCREEN = "canvas[data-screen=main]";

/** Notes what the page hands to its bridge, and what each canvas shows. */
function installSpies() {
  let bridge;
  Object.defineProperty(window, "TarnovelaBridge", {
    get: () => bridge,
    set(value) {
      const attach = value.attach.bind(value);
      value.attach = (app, bindings) => ((window.attached = { app, bindings }), attach(app, bindings));
      bridge = value;
    },
  });
  const spyOn = (name, note) => {
    const original = CanvasRenderingContext2D.prototype[name];
    CanvasRenderingContext2D.prototype[name] = function (...values) {
      note(this.canvas, ...values);
      return original.apply(this, values);
    };
  };
  spyOn("clearRect", (canvas) => (canvas.labels = []));
  spyOn("fillText", (canvas, text, x, y) => canvas.labels.push({ text, x, y }));
  for (const name of ["lineTo", "fillRect", "arc"])
    spyOn(name, (_, ...values) => values.every(Number.isFinite) || console.error(`${name}(${values})`));
}

class Editor {
  constructor(page) {
    this.page = page;
  }

  wait(ms = MOMENT_MS) {
    return this.page.clock.runFor(ms);
  }

  /** Runs a function in the page, and lets the page react. */
  async run(action, argument) {
    const result = await this.page.evaluate(action, argument);
    await this.wait();
    return result;
  }

  async click(selector, options) {
    await this.page.click(selector, options);
    await this.wait();
  }

  async press(key) {
    await this.page.keyboard.press(key);
    await this.wait();
  }

  async open(module, subView) {
    const key = `[data-tab="${module}"] .strip-key`;
    if ((await this.page.getAttribute(key, "aria-pressed")) === "false") await this.click(key);
    if (subView) await this.click(`.tabs button:text-is("${subView}")`);
  }

  /** Presses on the middle of an element, or at `position` in it, and moves. Returns the function that lets go. */
  async hold(selector, right, up, position) {
    // One starting point for the whole drag: a control that a hover enlarges would otherwise move it by a pixel.
    const target = this.page.locator(selector);
    await target.scrollIntoViewIfNeeded();
    const box = await target.boundingBox();
    const [x, y] = [box.x + (position?.x ?? box.width / 2), box.y + (position?.y ?? box.height / 2)];
    await this.page.mouse.move(x, y);
    await this.page.mouse.down();
    for (const share of [0.5, 1]) {
      await this.page.mouse.move(x + share * right, y - share * up);
      await this.wait();
    }
    return async () => {
      await this.page.mouse.up();
      await this.wait();
    };
  }

  async drag(...how) {
    const release = await this.hold(...how);
    await release();
  }

  /** One notch of the wheel. The event is dispatched directly, as a real one arrives when the compositor pleases. */
  async wheel(selector, direction, init = {}) {
    await this.page.dispatchEvent(selector, "wheel", { deltaY: -100 * direction, ...init });
    await this.wait();
  }

  /** Moves parameters from the host's side, and waits out the time in which the page takes that for its echo. */
  async automate(values) {
    await this.page.evaluate((values) => Object.entries(values).forEach(([id, x]) => plugin.set(id, x)), values);
    await this.wait(600);
  }

  emit(event, payload) {
    return this.run(([event, payload]) => plugin.emit(event, payload), [event, payload]);
  }

  answer(name, reply) {
    return this.run(([name, reply]) => (plugin.answers[name] = reply), [name, reply]);
  }

  values() {
    return this.page.evaluate(() => plugin.project.values);
  }

  async assertValues(expected, tolerance = 0.01) {
    const values = await this.values();
    for (const [id, value] of Object.entries(expected)) assertNear(values[id], value, tolerance, id);
  }

  /** What the page has sent since the last call, to the parameters and functions whose names match. */
  async heard(pattern = /^(?!tarnovela)/) {
    return (await this.page.evaluate(() => plugin.heard.splice(0))).filter(([name]) => pattern.test(name));
  }

  /** The project as the host would save it once the page has come to rest. */
  async project() {
    await this.wait(700);
    return this.page.evaluate(() => plugin.project);
  }

  /** An element's words, with single spaces between them. */
  text(selector) {
    return this.page.locator(selector).evaluate((element) => {
      const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
      let words = "";
      while (walker.nextNode()) words += ` ${walker.currentNode.data}`;
      return words.replace(/\s+/g, " ").trim();
    });
  }

  /** What is written on the canvases, each as { text, x, y }. */
  labels() {
    return this.page.evaluate(() => [...document.querySelectorAll("canvas")].flatMap((canvas) => canvas.labels ?? []));
  }

  /** Expects each text somewhere in the main area, as a word or more of its markup or as a label on a canvas. */
  async assertShows(texts) {
    const shown = ` ${await this.text("main")} ${(await this.labels()).map(({ text }) => text).join(" ")} `;
    for (const text of texts) assert.ok(shown.includes(` ${text} `), `"${text}" is not in: ${shown}`);
  }
}

/** Opens the page for the length of a test, which fails if anything reaches the console. */
export async function openEditor(t, { project, standAlone = false } = {}) {
  const page = await browser.newPage({ viewport: WINDOW });
  page.setDefaultTimeout(PATIENCE_MS);
  const problems = collectProblems(page);
  t.after(async () => {
    await page.close();
    assert.deepEqual([...new Set(problems)], []);
  });
  await page.clock.install({ time: 0 });
  await page.clock.pauseAt(PATIENCE_MS);
  await page.addInitScript(installSpies);
  if (!standAlone) await addStandIn(page, project);
  await page.goto(server.url);
  await page.waitForSelector(".page");
  await page.evaluate(() => document.fonts.ready);

  const editor = new Editor(page);
  await editor.wait(300);
  return editor;
}
