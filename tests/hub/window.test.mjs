import assert from "node:assert/strict";
import { once } from "node:events";
import { createServer } from "node:http";
import { test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { isDeepStrictEqual } from "node:util";
import { Account, Hub, boundsOf, findWindows, run, startServer, until, untilEqual, xdotool } from "./support/hub.mjs";

const SCREEN = { x: 0, y: 0, width: 1920, height: 1280 };
/** The content's 1080 x 700 and the resizing border, in the middle of the screen. */
const OPENING = { x: 416, y: 286, width: 1088, height: 708 };

const isMinimised = (window) => run("xprop", "-id", window, "WM_STATE").includes("Iconic");
const colourAt = (x, y) =>
  run("import", "-window", "root", "-crop", `1x1+${x}+${y}`, "-depth", 8, "txt:").match(/#([0-9A-F]{6})/)?.[1];
const sizeOf = ({ width, height }) => [width, height];

async function open(t, account = new Account(t)) {
  const hub = await Hub.open(account, await startServer(t));
  await untilEqual(() => hub.bounds(), OPENING);
  return hub;
}

/** Holds the button and keeps the pointer stirring at its goal, because a move is only followed once it has begun. */
async function dragUntil(x, y, probe) {
  xdotool("mousedown", 1);
  try {
    await until(() => {
      xdotool("mousemove", x + 1, y, "mousemove", x, y);
      return probe();
    });
  } finally {
    xdotool("mouseup", 1);
  }
}

test("the maximise button and a double click on the title bar toggle, and other actions do nothing", async (t) => {
  const hub = await open(t);
  for (const action of [["Close"], ["MAX"], [""], []]) assert.equal(await hub.call("hubWindow", ...action), true);
  assert.deepEqual(await hub.evaluate("[innerWidth, innerHeight]"), [1080, 700]);

  await hub.click('[data-window="max"]');
  await untilEqual(() => hub.bounds(), SCREEN);
  // A busy machine may lay the page out anew after the pointer has gone, or take the two clicks as single ones: then
  // the window stays as large as the screen, and the double click is given again.
  await until(async () => {
    if (isDeepStrictEqual(hub.bounds(), SCREEN)) {
      await hub.pointAt(".window-name");
      xdotool("mousedown", 1, "sleep", 0.06, "mouseup", 1, "sleep", 0.06, "mousedown", 1, "sleep", 0.06, "mouseup", 1);
      await sleep(1000);
    }
    return isDeepStrictEqual(hub.bounds(), OPENING);
  });
});

test("the title bar moves the window, and the page takes clicks afterwards", async (t) => {
  const hub = await open(t);
  await hub.pointAt(".window-name");
  let step = 0;
  xdotool("mousedown", 1);
  await until(() => {
    xdotool("mousemove_relative", "--", 0, step++ % 20 < 10 ? 3 : -3);
    return hub.bounds().y !== OPENING.y;
  });
  const { x } = hub.bounds();
  xdotool("mousemove_relative", 100, 0);
  await until(() => hub.bounds().x === x + 100);
  xdotool("mouseup", 1);

  await hub.click('[data-window="close"]');
  assert.equal(await hub.ended, 0);
});

test("the border resizes the window within its limits", async (t) => {
  const hub = await open(t);
  const dragCorner = async (corner, goal, size) => {
    xdotool("mousemove", ...corner);
    await dragUntil(...goal, () => String(sizeOf(hub.bounds())) === String(size));
  };
  await dragCorner([OPENING.x + OPENING.width - 2, OPENING.y + OPENING.height - 2], [500, 400], [900, 600]);
  await untilEqual(() => hub.evaluate("[innerWidth, innerHeight]"), [892, 592]);

  xdotool("windowmove", hub.window, 0, 0);
  await untilEqual(() => hub.bounds(), { x: 0, y: 0, width: 900, height: 600 });
  await dragCorner([898, 598], [1910, 1270], [1800, 1200]);
});

test("a second start brings back the minimised window and ends", async (t) => {
  const account = new Account(t);
  const hub = await open(t, account);
  await hub.click('[data-window="min"]');
  await until(() => isMinimised(hub.window));

  assert.equal(await account.start(process.env.SHIPPED_HUB).ended, 0);
  await until(() => !isMinimised(hub.window) && xdotool("getactivewindow") === hub.window);
  assert.deepEqual(findWindows(), [hub.window]);
  await hub.shows(".hub-version", "HUB 0.1.0");
});

test("a chosen theme reaches the screen, and is remembered at the next start", async (t) => {
  const account = new Account(t);
  const first = await open(t, account);
  await first.click('[data-choose-theme="dark"]');
  await untilEqual(() => colourAt(OPENING.x + 100, OPENING.y + 400), "0D0F12");
  await first.click('[data-window="close"]');
  await first.ended;

  await (await open(t, account)).shows('[aria-pressed="true"]', "Oscuro");
});

test("the shipped program asks only its built-in site, opens its window and obeys the window manager's close", async (t) => {
  const account = new Account(t);
  // A proxy on loopback keeps its check for updates on this machine, and tells where it went.
  const proxy = createServer();
  const asked = [];
  proxy.on("connect", (request, socket) => (asked.push(request.url), socket.destroy()));
  await once(proxy.listen(0, "127.0.0.1"), "listening");
  t.after(() => proxy.close());
  Object.assign(account.environment, { https_proxy: `http://127.0.0.1:${proxy.address().port}`, no_proxy: "" });

  const loopback = "http://127.0.0.1:1";
  const { ended } = account.start(process.env.SHIPPED_HUB, loopback, `${loopback}/`);
  const window = await until(() => findWindows()[0]);
  await untilEqual(() => boundsOf(window), OPENING);
  await untilEqual(() => asked, [`${new URL(process.env.SITE_URL).hostname}:443`]);

  await until(() => xdotool("getactivewindow") === window);
  xdotool("key", "alt+F4");
  assert.equal(await ended, 0);
});
