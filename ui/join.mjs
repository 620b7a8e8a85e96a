// Joins the page's fragments into the files that the plug-in embeds. Usage: node join.mjs OUTPUT_FOLDER
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const scripts = (folder, ...names) => names.map((name) => `${folder}/${name}.js`);
const panel = (name, ...models) => scripts(`panels/${name}`, "controls", ...models, "display", "panel");

/** The scripts share one scope, so a fragment may use at load time whatever stands before it. */
const SCRIPTS = {
  "dc-lite.js": [
    ...scripts("runtime", "markup", "template", "component"),
    ...scripts("kit", "numbers", "texts", "controls", "modules", "key", "filters", "simulation"),
    ...scripts("kit", "feed", "plot", "views", "panel"),
  ],
  "bridge.js": scripts("bridge", "relays", "bridge"),
  "comp.js": panel("comp", "feed"),
  "drive.js": panel("drive", "curve", "feed"),
  "mod.js": panel("mod", "laws", "feed"),
  "tune.js": panel("tune", "feed", "piano"),
  "deess.js": panel("deess", "feed"),
  "double.js": panel("double", "feed"),
  "formant.js": panel("formant", "feed"),
  "gate.js": panel("gate", "feed"),
  "limiter.js": panel("limiter", "feed"),
  "presets.js": scripts("presets", "store", "mark", "browser"),
  "home3d.js": scripts("home", "mesh", "emblem", "displays", "home", "strip", "loading", "clock"),
  "_logic.js": [
    ...["eq", "delay", "reverb"].flatMap((name) => panel(name)),
    ...scripts("logic", "bindings", "sound", "factory-presets", "gestures", "meters", "interface-state"),
    ...scripts("logic", "shell", "component"),
  ],
};
const COPIED = ["index.html", "tarnovela-logo.png", "tarnovela-emblem.png"];
const INCLUDE = /<!-- include (\S+) -->|@import "(\S+)";/g;

const read = (path) => readFileSync(new URL(path, import.meta.url));
const joinScripts = (paths) => ['"use strict";\n', ...paths.map(read)].join("\n");
const expandIncludes = (path) => String(read(path)).replace(INCLUDE, (_, html, css) => expandIncludes(html ?? css));

const folder = process.argv[2];
const write = (name, content) => writeFileSync(join(folder, name), content);

mkdirSync(folder, { recursive: true });
for (const [name, paths] of Object.entries(SCRIPTS)) write(name, joinScripts(paths));
for (const name of COPIED) write(name, read(name));
write("_template.html", expandIncludes("template/page.html"));
