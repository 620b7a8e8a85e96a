import assert from "node:assert/strict";
import { cpSync, mkdirSync, statSync, writeFileSync } from "node:fs";
import { test } from "node:test";
import { Account, Hub, sha256, startServer, until, untilEqual } from "./support/hub.mjs";

const DOCUMENT = "/releases/latest.json";
const DOWNLOAD = "/downloads/setup.exe";
const INSTALL = '[data-action="install"]';
const SIZE = 7340032;
const INSTALLER = Buffer.alloc(SIZE, "\n");
INSTALLER.write('#!/bin/sh\necho "$0" >>"$HOME/installer-ran"\nexit\n');

async function setUp(t) {
  const [account, server] = [new Account(t), await startServer(t)];
  const publish = (changes = {}) => {
    const release = { version: "0.2.0", notes: "Más aire 🎤", url: server.url + DOWNLOAD, size: SIZE };
    const linux = { ...release, sha256: sha256(INSTALLER).toUpperCase(), ...changes };
    server.routes[DOCUMENT] = (response) => response.end(JSON.stringify({ linux }));
  };
  publish();
  server.routes[DOWNLOAD] = (response) => response.end(INSTALLER);
  return { account, server, publish };
}

/** Makes the server send half of the installer. Resolves, at the request, to the response that is left open. */
function holdDownloadHalfway(server, headers = { "content-length": SIZE }) {
  return new Promise((resolve) => {
    server.routes[DOWNLOAD] = (response) => {
      response.writeHead(200, headers).write(INSTALLER.subarray(0, SIZE / 2), () => resolve(response));
    };
  });
}

async function openWithRelease(account, server) {
  const hub = await Hub.open(account, server);
  await until(() => hub.text(INSTALL));
  return hub;
}

async function installationError(hub) {
  await hub.evaluate("updates.length = 0");
  assert.equal(await hub.call("hubInstallUpdate"), true);
  const { message, progress } = await until(() => hub.evaluate(`updates.find((u) => u.phase === "error")`));
  assert.equal(progress, 0);
  return message;
}

test("a click downloads the installer, verifies it and starts it, and the hub quits", async (t) => {
  const { account, server } = await setUp(t);
  const held = holdDownloadHalfway(server);
  const hub = await Hub.open(account, server);
  await hub.shows(".version", "No está instalado en esta computadora · 0.2.0 para instalar");
  await hub.shows(".notes li", "Más aire 🎤");
  await hub.shows(INSTALL, "Instalar 0.2.0");
  assert.equal(
    account.read(".config/TarnovelaPlugin/webview2.log"),
    `hr=0x00000000 env=1 runtime=auto udf=${account.temporary}/TarnovelaHub_WebView2\r\n`,
  );

  await hub.click(INSTALL);
  await hub.shows(".percent", "50%");
  await hub.shows(".step", "Descargando 7 MB");
  const installer = `${account.temporary}/TARNOVELA-Setup-0.2.0.exe`;
  assert.equal(statSync(installer).mode & 0o111, 0, "not executable before it is verified");

  (await held).end(INSTALLER.subarray(SIZE / 2));
  assert.equal(await hub.ended, 0);
  assert.equal(account.read("installer-ran"), `${installer}\n`);
});

test("a download without a length keeps the release that it began with, whatever its version's text", async (t) => {
  const { account, server, publish } = await setUp(t);
  publish({ version: "2 $(touch pwned)&/../x" });
  const held = holdDownloadHalfway(server, {});
  const hub = await openWithRelease(account, server);
  await hub.call("hubInstallUpdate");
  await hub.shows(".percent", "50%");

  publish({ version: "3", size: 1, sha256: sha256("another") });
  assert.equal((await hub.call("hubCheckUpdate")).latest, "3");
  await hub.call("hubInstallUpdate");
  (await held).write(INSTALLER.subarray(SIZE / 2, SIZE * 0.75));
  await hub.shows(".percent", "75%");
  (await held).end(INSTALLER.subarray(SIZE * 0.75));

  assert.equal(await hub.ended, 0);
  assert.equal(account.read("installer-ran"), `${account.temporary}/TARNOVELA-Setup-2 $(touch pwned)&..x.exe\n`);
  assert.equal(server.requests.filter((path) => path === DOWNLOAD).length, 1);
});

test("a check that finds no usable release says why, and forgets the one before", async (t) => {
  const { account, server, publish } = await setUp(t);
  const hub = await openWithRelease(account, server);
  const failed = (error) => ({ ok: false, error, latest: "", notes: "", size: 0 });
  const unreadable = failed("Could not read the update information.");
  const unusable = { ok: true, error: "", latest: "0.2.0", notes: "Más aire 🎤", size: SIZE };
  const cases = [
    ["an HTML page", () => delete server.routes[DOCUMENT], unreadable],
    ["endless nesting", () => (server.routes[DOCUMENT] = (response) => response.end("[".repeat(500_000))), unreadable],
    ["a foreign host", () => publish({ url: server.url.replace("127.0.0.1", "127.0.0.2") + DOWNLOAD }), unusable],
    ["a short digest", () => publish({ sha256: sha256(INSTALLER).slice(1) }), unusable],
    ["no server", server.close, failed("No connection.")],
  ];
  for (const [name, arrange, expected] of cases) {
    publish();
    assert.equal((await hub.call("hubCheckUpdate")).available, true);
    arrange();
    assert.deepEqual(await hub.call("hubCheckUpdate"), { ...expected, downloadable: false, available: false }, name);
    assert.equal(await installationError(hub), "There is no installer available yet.", name);
  }
  assert.ok(!server.requests.includes(DOWNLOAD));
});

test("a failed installation gives its message, runs nothing and can be tried again", async (t) => {
  const { account, server, publish } = await setUp(t);
  const hub = await openWithRelease(account, server);
  const serve = (bytes) => (server.routes[DOWNLOAD] = (response) => response.end(bytes));
  const cases = [
    [() => serve(Buffer.concat([INSTALLER, Buffer.from("\n")])), "The downloaded file is damaged. Please try again."],
    [() => delete server.routes[DOWNLOAD], "The downloaded file is damaged. Please try again."],
    [
      () => holdDownloadHalfway(server).then((response) => response.destroy()),
      "The download failed. Check your connection and try again.",
    ],
    [() => (server.routes[DOWNLOAD] = (response) => response.destroy()), "Could not start the download."],
  ];
  for (const [arrange, message] of cases) {
    arrange();
    assert.equal(await installationError(hub), message);
    assert.deepEqual(account.installers(), [], message);
  }

  const onlyForAShell = 'echo >"$HOME/installer-ran"\n';
  serve(onlyForAShell);
  publish({ url: `${server.url}/host/setup.exe`, sha256: sha256(onlyForAShell) });
  server.routes["/host/setup.exe"] = (response) => response.writeHead(302, { location: DOWNLOAD }).end();
  await hub.call("hubCheckUpdate");
  assert.equal(await installationError(hub), "Could not open the installer.");
  assert.deepEqual((await hub.updates()).slice(-3, -1), [
    { phase: "download", progress: 1, message: "" },
    { phase: "launch", progress: 1, message: "" },
  ]);
  await hub.shows(".error", "No se pudo abrir el instalador.");
  assert.equal(account.read("installer-ran"), "");
});

test("closing during a check ends cleanly", async (t) => {
  const { account, server } = await setUp(t);
  server.routes[DOCUMENT] = () => {};
  const hub = await Hub.open(account, server);
  await until(() => server.requests.includes(DOCUMENT));
  await hub.click('[data-window="close"]');
  assert.equal(await hub.ended, 0);
});

test("closing during a download ends cleanly and leaves no half installer", async (t) => {
  const { account, server } = await setUp(t);
  holdDownloadHalfway(server);
  const hub = await openWithRelease(account, server);
  await hub.call("hubInstallUpdate");
  await hub.shows(".percent", "50%");
  await hub.click('[data-window="close"]');
  assert.equal(await hub.ended, 0);
  assert.deepEqual(account.installers(), []);
});

test("the built plug-in is found in the VST3 folder, and is up to date", async (t) => {
  const { account, server, publish } = await setUp(t);
  publish({ version: "0.1.0" });
  cpSync(process.env.PLUGIN_BUNDLE, account.path(".vst3/Tarnovela Plugin.vst3"), { recursive: true });
  const hub = await Hub.open(account, server);

  await hub.shows(".version", "Versión 0.1.0 · última versión");
  await hub.shows(".up-to-date", "Al día");
  assert.deepEqual(await hub.call("hubInfo"), {
    hubVersion: "0.1.0",
    pluginVersion: "0.1.0",
    pluginInstalled: true,
    platform: "linux",
    supportEmail: "help@hub.example",
  });
});

test("the plug-in folder, the site and the support address are opened, and nothing else", async (t) => {
  const { account, server } = await setUp(t);
  account.environment.CommonProgramW6432 = account.path("common");
  mkdirSync(account.path("bin"));
  writeFileSync(account.path("bin/xdg-open"), '#!/bin/sh\necho "$1" >>"$HOME/opened"\n', { mode: 0o700 });
  const hub = await Hub.open(account, server);

  for (const target of [["plugins"], ["Site"], ["/etc"], []]) assert.equal(await hub.call("hubOpen", ...target), false);
  mkdirSync(account.path("common/VST3"), { recursive: true });
  for (const target of ["plugins", "site", "support"]) assert.equal(await hub.call("hubOpen", target), true);
  await untilEqual(
    () => account.read("opened"),
    `${account.path("common/VST3")}\n${server.url}\nmailto:help@hub.example\n`,
  );
});
