// Runs the real hub against a real HTTP server on loopback, each time with a home and a temporary folder of its own.
import { execFileSync, spawn } from "node:child_process";
import { createHash } from "node:crypto";
import { once } from "node:events";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { setTimeout as sleep } from "node:timers/promises";
import { isDeepStrictEqual } from "node:util";

const PATIENCE_MS = 60_000;
const FRAME_PX = 4;

/** Resolves to the first truthy value of `probe`. */
export async function until(probe, describe = () => String(probe)) {
  for (const deadline = Date.now() + PATIENCE_MS; Date.now() < deadline; await sleep(20)) {
    const value = await probe();
    if (value) return value;
  }
  throw new Error(`Never came true: ${describe()}`);
}

export async function untilEqual(probe, expected) {
  let last;
  await until(
    async () => isDeepStrictEqual((last = await probe()), expected),
    () => `${JSON.stringify(last)} is not ${JSON.stringify(expected)}`,
  );
}

export const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

/** Empty when the command fails, as a search that finds nothing does. */
export function run(command, ...parameters) {
  try {
    return execFileSync(command, parameters.map(String), { encoding: "utf8", stdio: "pipe" }).trim();
  } catch (error) {
    if (error.code === "ENOENT") throw error;
    return "";
  }
}

export const xdotool = (...parameters) => run("xdotool", ...parameters);

/** `routes` maps a path to a function of the response; a test may change it at any time. */
export async function startServer(test) {
  const routes = {};
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(request.url);
    (routes[request.url] ?? (() => response.writeHead(404).end("<html>Not found</html>")))(response);
  });
  await once(server.listen(0, "127.0.0.1"), "listening");
  const close = () => {
    server.close();
    server.closeAllConnections();
  };
  test.after(close);
  return { url: `http://127.0.0.1:${server.address().port}`, routes, requests, close };
}

/** A home folder, and the programs that were started in it. Both go when the test ends. */
export class Account {
  home = mkdtempSync(join(tmpdir(), "hub-"));
  temporary = this.path("tmp");
  environment = { ...process.env, HOME: this.home, TMPDIR: this.temporary, no_proxy: "*" };
  #started = [];

  constructor(test) {
    mkdirSync(this.temporary);
    this.environment.PATH = `${this.path("bin")}:${process.env.PATH}`;
    test.after(async () => {
      for (const { child } of this.#started) child.kill();
      await Promise.all(this.#started.map(({ ended }) => ended));
      rmSync(this.home, { recursive: true, maxRetries: 10 });
    });
  }

  path(name) {
    return join(this.home, name);
  }

  /** Empty for a file that is not there. */
  read(name) {
    return existsSync(this.path(name)) ? readFileSync(this.path(name), "utf8") : "";
  }

  installers() {
    return readdirSync(this.temporary).filter((name) => name.startsWith("TARNOVELA-Setup-"));
  }

  /** `ended` resolves to the exit code once the browser's processes, which share the output, have gone too. */
  start(program, ...parameters) {
    const child = spawn(program, parameters, { env: this.environment, stdio: ["pipe", "pipe", "inherit"] });
    const started = { child, ended: once(child, "close").then(([code, signal]) => code ?? signal) };
    child.stdout.resume();
    this.#started.push(started);
    return started;
  }
}

export const findWindows = () => xdotool("search", "--name", "^TARNOVELA Hub$").split("\n").filter(Boolean);

export function boundsOf(window) {
  const report = run("xwininfo", "-id", window);
  const read = (label) => Number(report.match(`${label}: +(-?\\d+)`)?.[1]);
  const [x, y] = [read("Absolute upper-left X"), read("Absolute upper-left Y")];
  return { x, y, width: read("Width"), height: read("Height") };
}

export class Hub {
  /** Resolves once the page has heard from the program. */
  static async open(account, server) {
    const hub = new Hub(account.start(process.env.LOOPBACK_HUB, server.url, `${server.url}/host/`));
    await until(async () => (await hub.text(".hub-version")) === "HUB 0.1.0");
    await hub.evaluate(`(updates = [], __JUCE__.backend.addEventListener("hubUpdate", (u) => updates.push(u)))`);
    hub.window = await until(() => findWindows()[0]);
    return hub;
  }

  constructor({ child, ended }) {
    Object.assign(this, { child, ended, lines: createInterface(child.stdout)[Symbol.asyncIterator]() });
  }

  /** Null when the script throws. One at a time. */
  async evaluate(script) {
    this.child.stdin.write(`${script}\n`);
    const { value, done } = await this.lines.next();
    if (done) throw new Error(`The hub has ended (${await this.ended})`);
    return JSON.parse(value);
  }

  /** Calls a native function as the page would, and resolves to its answer. */
  async call(name, ...parameters) {
    const call = `Juce.getNativeFunction("${name}")(...${JSON.stringify(parameters)})`;
    await this.evaluate(`(answer = null, ${call}.then((value) => (answer = [value])))`);
    return (await until(() => this.evaluate("answer")))[0];
  }

  text(selector) {
    return this.evaluate(`document.querySelector('${selector}').textContent.trim()`);
  }

  shows(selector, text) {
    return untilEqual(() => this.text(selector), text);
  }

  /** The `hubUpdate` events so far. */
  updates() {
    return this.evaluate("updates");
  }

  bounds() {
    return boundsOf(this.window);
  }

  /** Moves the real pointer, and waits until the page has seen it arrive. */
  async pointAt(selector) {
    const element = `document.querySelector('${selector}')`;
    await until(() => this.evaluate(`${element} && document.getAnimations().length === 0`));
    await this.evaluate("(pointedAt = null, onmousemove = (event) => void (pointedAt = event.target))");
    let nudge = 0;
    await until(async () => {
      const box = await this.evaluate(`${element}.getBoundingClientRect()`);
      const [x, y] = [box.x + box.width / 2 + (nudge ^= 1), box.y + box.height / 2];
      xdotool("mousemove", "--window", this.window, Math.round(FRAME_PX + x), Math.round(FRAME_PX + y));
      return this.evaluate(`${element}.contains(pointedAt)`);
    });
  }

  async click(selector) {
    await this.pointAt(selector);
    xdotool("click", 1);
  }
}
