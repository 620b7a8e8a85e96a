// Chromium is the engine of WebView2, so it stands in for the browser that both pages meet on Windows.
import { existsSync } from "node:fs";
import { createServer } from "node:http";
import { extname } from "node:path";
import { chromium } from "playwright-core";

const USUAL_PLACES = ["/usr/bin/chromium", "/usr/bin/chromium-browser", "/usr/bin/google-chrome"];
const MIME_TYPES = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".png": "image/png",
  ".woff2": "font/woff2",
};

/** Starts the system's Chromium (or the one that `CHROMIUM` names) without a window. */
export function launchChromium(extraArguments = []) {
  const executablePath = process.env.CHROMIUM ?? USUAL_PLACES.find(existsSync);
  if (!executablePath) throw new Error("Chromium was not found: install it, or set CHROMIUM to its path");
  return chromium.launch({ executablePath, args: extraArguments });
}

/**
 * Serves `files` (a Map from bare name to content) on loopback as the resource provider does: folders are ignored.
 * Resolves to `{ url, close }`.
 */
export async function serveFiles(files) {
  const server = createServer((request, response) => {
    const name = request.url.split("?")[0].split("/").pop() || "index.html";
    if (name === "favicon.ico") response.writeHead(204).end();
    else if (!files.has(name)) response.writeHead(404).end();
    else response.writeHead(200, { "content-type": MIME_TYPES[extname(name)] }).end(files.get(name));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close() {
      server.close();
      server.closeAllConnections();
    },
  };
}

/** Returns a list that gathers the page's uncaught exceptions, console errors and warnings from now on. */
export function collectProblems(page) {
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.stack ?? String(error)));
  page.on("console", (message) => {
    if (["error", "warning"].includes(message.type())) problems.push(message.text());
  });
  return problems;
}
