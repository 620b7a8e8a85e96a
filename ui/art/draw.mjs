// Draws the pages' images. Run `node ui/art/draw.mjs` after a change and commit the result.
import { fileURLToPath } from "node:url";
import { launchChromium } from "../../tests/page/support/chromium.mjs";

const TURN = 2 * Math.PI;
const times = (count, make) => Array.from({ length: count }, (_, i) => make(i));

/** One of the knot's three strands, from just after one underpass to just before the next. */
function knotStrand(strand) {
  const [underpass, gap, steps] = [0.2709, 0.155, 80];
  const points = times(steps + 1, (step) => {
    const t = underpass + gap + (strand * TURN) / 3 + ((TURN / 3 - 2 * gap) * step) / steps;
    return [Math.sin(t) + 2 * Math.sin(2 * t), Math.cos(t) - 2 * Math.cos(2 * t)];
  });
  return `<polyline points="${points.map(([x, y]) => `${256 + 56 * x},${277 + 56 * y}`).join(" ")}"/>`;
}

const logo = `
  <linearGradient id="tile" x2="0.6" y2="1"><stop stop-color="#4a6bff"/><stop offset="1" stop-color="#1634e0"/></linearGradient>
  <rect width="512" height="512" rx="132" fill="url(#tile)"/>
  <g fill="none" stroke="#fff" stroke-width="38" stroke-linejoin="round">${times(3, knotStrand).join("")}</g>`;

/** Without a tile, and in ink, because the hub's dark theme inverts it. */
const hubLogo = `
  <g fill="none" stroke-width="40" stroke-linejoin="round" transform="translate(256 256) scale(1.44) translate(-256 -252)">
    <g stroke="#16181c">${knotStrand(0)}${knotStrand(2)}</g><g stroke="#2346ff">${knotStrand(1)}</g>
  </g>`;

function haloTick(index) {
  const long = index % 10 === 0;
  return `<line x1="256" y1="${long ? 12 : 17}" x2="256" y2="22" opacity="${long ? 0.6 : 0.28}"
    transform="rotate(${index * 3} 256 256)"/>`;
}

/** The halo in which the home screen's knot floats. */
const emblem = `
  <radialGradient id="glow">
    <stop stop-color="#2346ff" stop-opacity="0.5"/>
    <stop offset="0.5" stop-color="#2346ff" stop-opacity="0.17"/>
    <stop offset="1" stop-color="#2346ff" stop-opacity="0"/>
  </radialGradient>
  <circle cx="256" cy="256" r="256" fill="url(#glow)"/>
  <g fill="none" stroke="#8fa6ff" stroke-width="1.4">
    ${times(120, haloTick).join("")}
    <circle cx="256" cy="256" r="222" opacity="0.16"/>
    <circle cx="256" cy="256" r="164" opacity="0.12" stroke-dasharray="2 7"/>
  </g>`;

const browser = await launchChromium();
for (const [name, body, size] of [
  ["tarnovela-logo.png", logo, 256],
  ["tarnovela-emblem.png", emblem, 512],
  ["../Source/Hub/page/tarnovela-logo.png", hubLogo, 256],
]) {
  const page = await browser.newPage({ viewport: { width: size, height: size } });
  await page.setContent(`<body style="margin:0"><svg viewBox="0 0 512 512" display="block">${body}</svg>`);
  await page.screenshot({ path: fileURLToPath(new URL(`../${name}`, import.meta.url)), omitBackground: true });
}
await browser.close();
