// The page as the build has embedded it, and what was recorded from the built plug-in.
import { readFileSync } from "node:fs";
import { basename, join } from "node:path";
import { fileURLToPath } from "node:url";

export const BUILD_DIR =
  process.env.TARNOVELA_BUILD_DIR ?? fileURLToPath(new URL("../../../build/release", import.meta.url));
export const WINDOW = { width: 1000, height: 650 };
export const MODULES = "GATE TUNE FORMANT EQ COMP DE-ESS DRIVE DOUBLE MOD DELAY REVERB LIMIT".split(" ");

const embeddedPaths = readFileSync(join(BUILD_DIR, "ui/tarnovela_plugin_page_files.txt"), "utf8").split("\n");
export const pageFiles = new Map(embeddedPaths.map((path) => [basename(path), readFileSync(path)]));

const fixtureText = readFileSync(join(BUILD_DIR, "page-fixture.json"), "utf8");
export const fixture = JSON.parse(fixtureText);

/** Puts the stand-in for the plug-in behind a page that is about to load. */
export function addStandIn(page, project = {}) {
  const source = readFileSync(new URL("stand-in.js", import.meta.url), "utf8");
  const parsed = (text) => `JSON.parse(${JSON.stringify(text)})`;
  return page.addInitScript(`{${source}\ninstallStandIn(${parsed(fixtureText)}, ${parsed(JSON.stringify(project))});}`);
}
