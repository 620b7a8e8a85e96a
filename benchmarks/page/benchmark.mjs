// What the plug-in's page costs in Chromium while recorded events flow at their real rate.
// Usage: node benchmarks/page/benchmark.mjs [MINUTES_OF_HEAP_WATCH]
// Needs the page and its fixture, which scripts/test leaves in the build folder. Fails when a budget is exceeded.
import { setTimeout as pause } from "node:timers/promises";
import { MODULES, WINDOW, addStandIn, pageFiles } from "../../tests/page/support/built-page.mjs";
import { launchChromium, serveFiles } from "../../tests/page/support/chromium.mjs";

const FRAME_BUDGET_MS = 4;
/** Compiled code and the browser's own caches still settle by about this much. */
const HEAP_ALLOWANCE_KB = 256;
const HEAP_READINGS = 5;
const WARM_UP_MS = 1500;
const MEASURE_MS = 6000;
const heapMinutes = Number(process.argv[2] ?? 5);

/** Times every timer and animation-frame callback, which is all the script there is, and sums them by frame. */
function installStopwatch() {
  let spentMs = 0;
  const nextFrame = window.requestAnimationFrame.bind(window);
  for (const name of ["requestAnimationFrame", "setTimeout", "setInterval"]) {
    const schedule = window[name].bind(window);
    const timed =
      (callback) =>
      (...values) => {
        const start = performance.now();
        callback(...values);
        spentMs += performance.now() - start;
      };
    window[name] = (callback, ...rest) => schedule(timed(callback), ...rest);
  }
  window.timeFrames = async (durationMs) => {
    const framesMs = [];
    for (const end = performance.now() + durationMs; performance.now() < end; framesMs.push(spentMs)) {
      spentMs = 0;
      await new Promise(nextFrame);
    }
    return framesMs;
  };
}

/** Notes every panel that is asked to describe or draw itself. */
function watchPanels() {
  const { scene } = Panel.prototype;
  window.workingPanels = new Set();
  Panel.prototype.scene = function (app) {
    workingPanels.add(this.module);
    return scene.call(this, app);
  };
}

/** Each view as its name, its tab, and the buttons to press there. */
const VIEWS = [
  ["HOME", "HOME"],
  ...MODULES.map((module) => [module, module]),
  ["SIDECHAIN", "GATE", "SIDECHAIN"],
  ["PIANO", "TUNE", "PIANO"],
  ["FLANGER", "MOD", "FLANGER"],
  ["PHASER", "MOD", "PHASER"],
];

async function show(page, tab, button) {
  // Locators would leave objects of their own on the heap that is being watched.
  const click = (selector, text) =>
    [...document.querySelectorAll(selector)].find((each) => !text || each.textContent === text)?.click();
  const key = tab === "HOME" ? ".home-tab" : `[data-tab="${tab}"] .strip-key[aria-pressed="false"]`;
  for (const values of [[key], ...(button ? [["main button", button]] : [])]) {
    await page.evaluate(`(${click})(...${JSON.stringify(values)})`);
    await pause(100);
  }
}

async function measureView(page, [, tab, button]) {
  await show(page, tab, button);
  await pause(WARM_UP_MS);
  await page.evaluate(() => workingPanels.clear());
  const framesMs = (await page.evaluate((ms) => timeFrames(ms), MEASURE_MS)).sort((a, b) => a - b);
  const percentile = (share) => +framesMs[Math.floor(share * framesMs.length)].toFixed(1);
  const working = await page.evaluate(() => [...workingPanels]);
  return {
    frames: framesMs.length,
    medianMs: percentile(0.5),
    p95Ms: percentile(0.95),
    hiddenPanelsAtWork: working.filter((module) => module !== tab).length,
  };
}

/** Events go on arriving while the heap is weighed, and what they have just made adds up to a megabyte to a single
 * reading. What stays through several collections is what the page holds. */
async function retainedHeap(session) {
  const sizes = [];
  for (let reading = 0; reading < HEAP_READINGS; reading++) {
    await session.send("HeapProfiler.collectGarbage");
    sizes.push((await session.send("Runtime.getHeapUsage")).usedSize);
  }
  return Math.min(...sizes);
}

/** Goes round the views, and weighs the heap on the home screen after each minute. */
async function watchHeap(page) {
  const session = await page.context().newCDPSession(page);
  const readings = [];
  for (let minute = -1; minute < heapMinutes; minute++) {
    for (const [, tab, button] of VIEWS) await Promise.all([show(page, tab, button), pause(60000 / VIEWS.length)]);
    await show(page, "HOME");
    // The stand-in keeps a log of all that the page sends, which is no part of the page's heap.
    await page.evaluate("plugin.heard.length = 0");
    const heapKb = Math.round((await retainedHeap(session)) / 1024);
    const { nodes, jsEventListeners } = await session.send("Memory.getDOMCounters");
    readings.push({ heapKb, nodes, listeners: jsEventListeners });
  }
  return readings;
}

const [browser, server] = await Promise.all([launchChromium(), serveFiles(pageFiles)]);
const page = await browser.newPage({ viewport: WINDOW });
await page.addInitScript(installStopwatch);
await addStandIn(page);
await page.goto(server.url);
await page.waitForFunction(() => window.TarnovelaBridge?.ready);
await page.evaluate(watchPanels);
await page.evaluate(() => {
  for (const led of document.querySelectorAll('.led[aria-pressed="false"]')) led.click();
  plugin.play();
});

const costs = {};
for (const view of VIEWS) costs[view[0]] = await measureView(page, view);
console.table(costs);
const readings = heapMinutes > 0 ? await watchHeap(page) : [];
console.table(readings);
await browser.close();
server.close();

const growthKb = readings.length > 0 ? readings.at(-1).heapKb - readings[0].heapKb : 0;
const tooCostly = Object.values(costs).some((cost) => cost.p95Ms >= FRAME_BUDGET_MS || cost.hiddenPanelsAtWork > 0);
if (tooCostly || growthKb > HEAP_ALLOWANCE_KB) process.exitCode = 1;
