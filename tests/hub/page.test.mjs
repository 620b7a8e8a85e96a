import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { basename, join } from "node:path";
import { after, test } from "node:test";
import { fileURLToPath } from "node:url";
import { collectProblems, launchChromium, serveFiles } from "../page/support/chromium.mjs";

const inProject = (path) => fileURLToPath(new URL(`../../${path}`, import.meta.url));
const folders = [inProject("Source/Hub/page"), process.env.PAGE_LIBRARY_DIR, process.env.FONTS_DIR];
const paths = folders.flatMap((folder) => readdirSync(folder).map((name) => join(folder, name)));
const files = new Map([...paths, inProject("ui/fonts.css")].map((path) => [basename(path), readFileSync(path)]));

const [browser, server] = await Promise.all([launchChromium(), serveFiles(files)]);
after(() => Promise.all([browser.close(), server.close()]));

const INSTALLED = { hubVersion: "0.1.0", pluginVersion: "0.1.0", pluginInstalled: true, platform: "windows" };
const MISSING = { ...INSTALLED, pluginVersion: "", pluginInstalled: false };
const NEWER = { ok: true, error: "", latest: "0.2.0", notes: "", size: 7340032, downloadable: true, available: true };
const SAME = { ...NEWER, latest: "0.1.0", notes: "old news", available: false };
const failed = (error) => ({ ...SAME, ok: false, error, latest: "", downloadable: false });

/** Runs in the page, and stands where the program does: below the framework's real page library. */
function playProgram(info) {
  const listeners = {};
  const program = (window.program = { info, calls: [], checks: [] });
  program.emit = (name, payload) => listeners[name](payload);
  const invoke = ({ name, params, resultId }) => {
    const answer = (result) => program.emit("__juce__complete", { promiseId: resultId, result });
    program.calls.push([name, ...params].join(" "));
    if (name === "hubCheckUpdate") program.checks.push(answer);
    else answer(name === "hubInfo" ? program.info : true);
  };
  const lists = ["platform", "registeredGlobalEventIds", "sliders", "toggles", "comboBoxes"];
  window.__JUCE__ = {
    postMessage() {},
    initialisationData: {
      ...Object.fromEntries(lists.map((name) => [`__juce__${name}`, []])),
      __juce__functions: ["hubWindow", "hubInfo", "hubCheckUpdate", "hubInstallUpdate", "hubOpen"],
    },
    backend: {
      addEventListener: (name, listener) => (listeners[name] = listener),
      emitEvent: (name, payload) => name === "__juce__invoke" && invoke(payload),
    },
  };
}

async function newPage(t, options) {
  const page = await browser.newPage({ viewport: { width: 1080, height: 700 }, ...options });
  page.setDefaultTimeout(60_000);
  t.after(() => page.close());
  return page;
}

/** With the check that the page starts by itself still unanswered. */
async function openHub(t, info = INSTALLED, options = {}) {
  const page = await newPage(t, options);
  const problems = collectProblems(page);
  t.after(() => assert.deepEqual(problems, []));
  await page.addInitScript(playProgram, info);
  await page.goto(server.url);
  await page.waitForFunction(() => program.checks.length === 1);
  return page;
}

/** Answers the oldest check, or one that it starts with the button. */
async function answerCheck(page, answer, info) {
  if (await page.evaluate(() => program.checks.length === 0)) await page.click('[data-action="check"]');
  await page.evaluate(
    ([answer, info]) => ((program.info = info ?? program.info), program.checks.shift()(answer)),
    [answer, info],
  );
}

const emitUpdate = (page, phase, progress, message = "") =>
  page.evaluate((payload) => program.emit("hubUpdate", payload), { phase, progress, message });

const texts = async (page, selector) => (await page.locator(selector).allTextContents()).map((text) => text.trim());
const takeCalls = (page) => page.evaluate(() => program.calls.splice(0));
const themeOf = (page) => page.getAttribute("html", "data-theme");

test("version line, action and badges follow what is installed and what the check found", async (t) => {
  const page = await openHub(t);
  assert.deepEqual(await texts(page, ".version, .action, .hub-version"), ["HUB 0.1.0", "Versión 0.1.0", ""]);

  const absent = "No está instalado en esta computadora";
  for (const [info, check, line, action] of [
    [INSTALLED, NEWER, "Versión 0.1.0 · 0.2.0 disponible", "Actualizar a 0.2.0"],
    [MISSING, NEWER, `${absent} · 0.2.0 para instalar`, "Instalar 0.2.0"],
    [INSTALLED, SAME, "Versión 0.1.0 · última versión", "Al día"],
    [MISSING, { ...SAME, latest: "" }, absent, ""],
    [INSTALLED, failed("No connection."), "Versión 0.1.0 · Sin conexión.", ""],
    [INSTALLED, failed("constructor"), "Versión 0.1.0 · constructor", ""],
  ]) {
    await answerCheck(page, check, info);
    assert.deepEqual(await texts(page, ".version, .action, .notes"), [line, action]);
    assert.deepEqual(await texts(page, ".count"), check.available ? ["1"] : [], line);
    assert.deepEqual(await texts(page, ".ticked h3"), info.pluginInstalled ? ["VST3"] : [], line);
  }
});

test("an installation shows its steps, and the button comes back after an error", async (t) => {
  const page = await openHub(t);
  for (const [size, step] of [
    [100_000, "Descargando 1 MB"],
    [0, "Descargando"],
    [7340032, "Descargando 7 MB"],
  ]) {
    await answerCheck(page, { ...NEWER, size });
    await page.click('[data-action="install"]');
    assert.equal((await takeCalls(page)).at(-1), "hubInstallUpdate");
    assert.deepEqual(await texts(page, ".action, .step, .percent, .error"), ["", step, "0%"]);
    assert.ok(await page.isDisabled('[data-action="check"]'));
    await emitUpdate(page, "error", 0, "Unheard of");
    assert.deepEqual(await texts(page, ".action, .progress, .error"), ["Actualizar a 0.2.0", "Unheard of"]);
  }
  for (const [phase, progress, ...shown] of [
    ["download", 0.5, "Descargando 7 MB", "50%"],
    ["download", 0.999, "Verificando", "100%"],
    ["launch", 1, "Abriendo el instalador", "100%"],
  ]) {
    await emitUpdate(page, phase, progress);
    assert.deepEqual(await texts(page, ".step, .percent"), shown);
    assert.equal(await page.getAttribute(".bar i", "style"), `width: ${shown[1]}`);
  }
});

test("every message of the bridge has a translation", async (t) => {
  const block = readFileSync(inProject("Source/Hub/HubBridge.cpp"), "utf8").match(/namespace messages {([^}]+)}/)[1];
  const messages = [...block.matchAll(/"(.+)"/g)].map((match) => match[1]);
  assert.equal(messages.length, 7);

  const page = await openHub(t);
  for (const message of messages) {
    await emitUpdate(page, "error", 0, message);
    assert.match((await texts(page, ".error"))[0], /^(Sin|No se|Todavía|La|El) /, message);
  }
});

test("notes are listed line by line, and markup from the network stays text", async (t) => {
  const markup = `<img src="x" onerror="alert(1)"> &amp;`;
  const page = await openHub(t);
  await answerCheck(page, { ...NEWER, latest: markup, notes: `a\r\n\n  b \n${markup}` });
  await emitUpdate(page, "error", 0, markup);

  assert.deepEqual(await page.locator(".notes li").allTextContents(), ["a", "b", markup]);
  assert.deepEqual(await texts(page, ".error, .notes h3"), [markup, `Novedades en ${markup}`]);
  assert.equal(await page.locator("img:not(.logo)").count(), 0);
});

test("the button starts one check at a time, and the automatic one does not block it", async (t) => {
  const page = await openHub(t);
  await page.dblclick('[data-action="check"]');
  assert.deepEqual(await takeCalls(page), ["hubInfo", "hubCheckUpdate", "hubCheckUpdate"]);
  assert.deepEqual(await texts(page, '[data-action="check"]:disabled'), ["Buscando…"]);

  await answerCheck(page, NEWER);
  await answerCheck(page, null);
  assert.deepEqual(await texts(page, ".button:enabled"), ["Buscar actualizaciones", "Actualizar a 0.2.0"]);
});

test("the title bar's gestures leave its buttons alone, and a redraw does not lose a click", async (t) => {
  const page = await openHub(t);
  await takeCalls(page);
  await page.click(".window-name", { button: "right" });
  await page.dblclick(".window-name");
  await page.dblclick('[title="Cerrar"]');
  assert.deepEqual(
    await takeCalls(page),
    ["drag", "max", "close", "close"].map((action) => `hubWindow ${action}`),
  );

  await emitUpdate(page, "download", 0.1);
  await page.hover('[data-action="plugins"]');
  await page.mouse.down();
  await emitUpdate(page, "download", 0.2);
  await page.mouse.up();
  assert.deepEqual(await takeCalls(page), ["hubOpen plugins"]);
});

test("the theme is the system's until one is chosen, and needs no storage", async (t) => {
  const page = await openHub(t, INSTALLED, { colorScheme: "dark" });
  assert.equal(await themeOf(page), "dark");
  await page.evaluate(() => {
    // On a busy machine the page would give the transition up.
    window.setTimeout = () => {};
    document.documentElement.animate = (frames) => (window.reveal = frames.clipPath);
  });
  await page.click("text=Claro");
  const reveal = await (await page.waitForFunction(() => window.reveal)).jsonValue();
  const [radius, x, y] = reveal[1].match(/[\d.]+/g).map(Number);
  assert.equal(radius, Math.hypot(1080 - x, y), "from the bottom left to the far corner");
  await page.reload();
  assert.equal(await themeOf(page), "light");

  await page.addInitScript(() => Object.defineProperty(window, "localStorage", { get: () => undefined }));
  await page.reload();
  assert.equal(await themeOf(page), "dark");
  await page.waitForFunction(() => program.checks.length === 1);
  await page.press("text=Claro", "Enter");
  assert.deepEqual([await themeOf(page), ...(await texts(page, '[aria-pressed="true"]'))], ["light", "Claro"]);
});

test("nothing sticks out of the smallest window", async (t) => {
  const page = await openHub(t, MISSING, { viewport: { width: 892, height: 592 } });
  await answerCheck(page, { ...NEWER, latest: "10.20.30-beta.4", notes: "x".repeat(300) });
  await page.evaluate(() => document.fonts.ready);
  const overflowing = await page.$$eval("html, #main, .heading, .card, .item, .format", (elements) =>
    elements.filter((element) => element.scrollWidth > element.clientWidth).map((element) => element.outerHTML),
  );
  assert.deepEqual(overflowing, []);
});

test("without the program, and even without the page library, the sample data shows", async (t) => {
  for (const handleLibrary of [(route) => route.continue(), (route) => route.abort(), () => {}]) {
    const page = await newPage(t);
    await page.route("**/juce/index.js", handleLibrary);
    await page.goto(server.url, { waitUntil: "commit" });
    await page.waitForSelector("text=Actualizar a 0.2.0");
    assert.equal(await page.locator(".notes li").count(), 2);
  }
});
