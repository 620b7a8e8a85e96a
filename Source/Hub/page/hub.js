"use strict";

const LIBRARY_WAIT_MS = 1500;
const BYTES_PER_MB = 1048576;

const SECTIONS = [
  { id: "install", number: "02", topic: "INSTALAR", label: "Instalar y actualizar", selectable: true },
  { id: "learn", number: "03", topic: "APRENDER", label: "Novedades y tutoriales", selectable: false },
];

const TRANSLATIONS = new Map([
  ["There is no installer available yet.", "Todavía no hay un instalador para descargar."],
  ["Could not start the download.", "No se pudo empezar la descarga."],
  [
    "The download failed. Check your connection and try again.",
    "La descarga falló. Revisá tu conexión y probá de nuevo.",
  ],
  ["The downloaded file is damaged. Please try again.", "El archivo bajado está dañado. Probá de nuevo."],
  ["Could not open the installer.", "No se pudo abrir el instalador."],
  ["No connection.", "Sin conexión."],
  ["Could not read the update information.", "No se pudo leer la información de la actualización."],
]);

/**
 * What an ordinary browser shows, with no program behind the page.
 * @type {Partial<HubState>}
 */
const SAMPLE_DATA = {
  info: { hubVersion: "0.1.0", pluginVersion: "0.1.0", pluginInstalled: true, platform: "windows" },
  upd: {
    ok: true,
    latest: "0.2.0",
    notes: "Nuevo módulo DOUBLE con modo estéreo ancho.\nTUNE con menos latencia en tiempo real.",
    size: 7340032,
    available: true,
    downloadable: true,
  },
};

// ---- State ----

/** @type {HubState} */
const state = { tab: SECTIONS[0].id, info: null, upd: null, checking: false, prog: null };

const isBusy = () => state.prog?.phase === "download" || state.prog?.phase === "launch";
const isInstalled = () => Boolean(state.info?.pluginInstalled);
const currentTheme = () => document.documentElement.dataset.theme;
const translate = (message = "") => TRANSLATIONS.get(message) ?? message;

/** @param {Partial<HubState>} changes */
function update(changes) {
  Object.assign(state, changes);
  draw();
}

// ---- The program ----

/** @param {keyof NativeAnswers} name */
const hasNative = (name) =>
  Boolean(window.Juce && window.__JUCE__?.initialisationData.__juce__functions.includes(name));

/**
 * @template {keyof NativeAnswers} Name
 * @param {Name} name
 * @param {unknown[]} parameters
 * @returns {Promise<NativeAnswers[Name] | undefined>}
 */
async function callNative(name, ...parameters) {
  return hasNative(name) ? window.Juce?.getNativeFunction(name)(...parameters) : undefined;
}

async function refreshInfo() {
  update({ info: (await callNative("hubInfo")) ?? state.info });
}

/** @param {{ byUser: boolean }} origin */
async function checkForUpdate({ byUser }) {
  if (state.checking) return;
  if (byUser) update({ checking: true });
  const answer = await callNative("hubCheckUpdate");
  Object.assign(state, { checking: false, upd: answer ?? state.upd });
  await refreshInfo();
}

function install() {
  update({ prog: { phase: "download", progress: 0 } });
  callNative("hubInstallUpdate");
}

// ---- Markup ----

/** Text that is already HTML. */
class Markup {
  /** @param {string} text */
  constructor(text) {
    this.text = text;
  }
}

/**
 * @param {unknown} value
 * @returns {string}
 */
function toHtml(value) {
  if (value instanceof Markup) return value.text;
  if (Array.isArray(value)) return value.map(toHtml).join("");
  if (value === false || value == null) return "";
  return String(value).replace(/[&<>"']/g, (character) => `&#${character.charCodeAt(0)};`);
}

/**
 * Escapes every value but nested markup, so that no text from the network can become an element.
 * @param {TemplateStringsArray} parts
 * @param {unknown[]} values
 */
const html = (parts, ...values) => new Markup(String.raw({ raw: parts }, ...values.map(toHtml)));

/** @param {string} path On a grid of 16 by 16. */
const icon = (path) => html`
  <svg class="icon" viewBox="0 0 16 16" aria-hidden="true"><path d="${path}" /></svg>
`;

const ICONS = {
  tick: icon("M3.5 8.5l3 3 6-7"),
  download: icon("M8 2.5v8M4.5 7.25 8 10.75l3.5-3.5M3 13.5h10"),
  refresh: icon("M13.25 8a5.25 5.25 0 1 1-1.9-4.04M12 1.5v3H9"),
  folder: icon("M2 12.5v-9h4l1.5 2H14v7z"),
  warning: icon("M8 2.25 14.25 13.25H1.75zM8 6.5v3M8 11.25v.01"),
};

/** @param {(typeof SECTIONS)[number]} section */
function navigationItem({ id, number, label, selectable }) {
  const name = html`
    <span class="number">${number}</span>
    <span class="label">${label}</span>
  `;
  if (!selectable)
    return html`
      <div class="item soon" title="Muy pronto">
        ${name}
        <span class="tag">PRONTO</span>
      </div>
    `;
  const badge =
    state.upd?.available &&
    html`
      <span class="count">1</span>
    `;
  return html`
    <div class="item" aria-current="${id === state.tab ? "page" : "false"}">${name}${badge}</div>
  `;
}

/** @param {string} theme @param {string} label */
const themeButton = (theme, label) => html`
  <button data-choose-theme="${theme}" aria-pressed="${String(theme === currentTheme())}">${label}</button>
`;

const sideBar = () => html`
  <div class="brand">
    <img class="logo" src="tarnovela-logo.png" alt="" />
    <span>TARNOVELA</span>
  </div>
  <nav>${SECTIONS.map(navigationItem)}</nav>
  <div class="theme-switch">${themeButton("light", "Claro")}${themeButton("dark", "Oscuro")}</div>
  <div class="hub-version">${state.info ? `HUB ${state.info.hubVersion}` : "HUB"}</div>
`;

/** @param {(typeof SECTIONS)[number]} section */
const heading = ({ number, topic, label }) => html`
  <header class="heading">
    <div>
      <div class="eyebrow">${number} · ${topic}</div>
      <h1>${label}</h1>
    </div>
    <button
      class="button ${state.checking && "working"}"
      data-action="check"
      ${(state.checking || isBusy()) && "disabled"}
    >
      ${ICONS.refresh}
      <span>${state.checking ? "Buscando…" : "Buscar actualizaciones"}</span>
    </button>
  </header>
`;

function checkOutcome() {
  const { upd } = state;
  if (!upd) return "";
  if (!upd.ok) return ` · ${translate(upd.error)}`;
  if (!upd.latest) return "";
  if (!upd.available) return " · última versión";
  return ` · ${upd.latest} ${isInstalled() ? "disponible" : "para instalar"}`;
}

function versionLine() {
  const installed = isInstalled() ? `Versión ${state.info?.pluginVersion}` : "No está instalado en esta computadora";
  return installed + checkOutcome();
}

function productAction() {
  const { upd } = state;
  if (upd?.available && !isBusy()) {
    const label = `${isInstalled() ? "Actualizar a" : "Instalar"} ${upd.latest}`;
    return html`
      <button class="button primary" data-action="install">
        ${ICONS.download}
        <span>${label}</span>
      </button>
    `;
  }
  return (
    upd?.ok &&
    !upd.available &&
    isInstalled() &&
    html`
      <div class="up-to-date">
        ${ICONS.tick}
        <span>Al día</span>
      </div>
    `
  );
}

/** @param {number} percent */
function progressStep(percent) {
  if (state.prog?.phase === "launch") return "Abriendo el instalador";
  if (percent >= 100) return "Verificando";
  const size = state.upd?.size ?? 0;
  return size > 0 ? `Descargando ${Math.max(1, Math.round(size / BYTES_PER_MB))} MB` : "Descargando";
}

function progress() {
  const percent = Math.round(100 * (state.prog?.progress ?? 0));
  return html`
    <div class="progress">
      <div class="bar" role="progressbar" aria-valuenow="${percent}"><i style="width: ${percent}%"></i></div>
      <span class="step">${progressStep(percent)}</span>
      <span class="percent">${percent}%</span>
    </div>
  `;
}

const errorNote = () => html`
  <div class="error" role="alert">
    ${ICONS.warning}
    <span>${translate(state.prog?.message)}</span>
  </div>
`;

/** @param {UpdateCheck} release */
function releaseNotes({ latest, notes }) {
  const lines = notes
    .split("\n")
    .map((line) => line.trim())
    .filter(Boolean);
  if (lines.length === 0) return false;
  return html`
    <div class="notes">
      <h3>Novedades en ${latest}</h3>
      <ul>
        ${lines.map(
          (line) => html`
            <li>${line}</li>
          `,
        )}
      </ul>
    </div>
  `;
}

const product = () => html`
  <article class="card">
    <div class="product">
      <div class="tile"><img class="logo" src="tarnovela-logo.png" alt="" /></div>
      <div class="product-text">
        <h2>Tarnovela</h2>
        <p class="version">${versionLine()}</p>
      </div>
      <div class="action">${productAction()}</div>
    </div>
    <div class="status">${isBusy() && progress()}${state.prog?.phase === "error" && errorNote()}</div>
    ${state.upd?.available && releaseNotes(state.upd)}
  </article>
`;

/** @param {string} name @param {string} note @param {"ticked" | "open" | "dimmed"} look */
const format = (name, note, look) => html`
  <div class="format ${look}">
    <h3>${name}</h3>
    <span class="checkbox">${look === "ticked" && ICONS.tick}</span>
    <p>${note}</p>
  </div>
`;

const formats = () => html`
  <div class="formats">
    ${format("VST3", "C:\\Program Files\\Common Files\\VST3", isInstalled() ? "ticked" : "open")}
    ${format("AU", "Solo macOS", "dimmed")} ${format("AAX", "Más adelante", "dimmed")}
  </div>
`;

const footer = () => html`
  <footer>
    <button class="link" data-action="plugins">
      ${ICONS.folder}
      <span>Abrir la carpeta de plugins</span>
    </button>
    <p>Cerrá tu DAW antes de actualizar, así se puede reemplazar el archivo del plugin.</p>
  </footer>
`;

// ---- Drawing ----

/** @param {string} id */
const byId = (id) => /** @type {HTMLElement} */ (document.getElementById(id));

/** @param {Element} shown @param {Element} wanted */
function patchElement(shown, wanted) {
  for (const name of shown.getAttributeNames()) if (!wanted.hasAttribute(name)) shown.removeAttribute(name);
  for (const { name, value } of wanted.attributes)
    if (shown.getAttribute(name) !== value) shown.setAttribute(name, value);
  patchChildren(shown, wanted);
}

/**
 * Changes only what differs. Replacing everything would, at each of a download's many events, cut animations short,
 * take the focus away and lose a click between press and release.
 * @param {Node} shown
 * @param {Node} wanted
 */
function patchChildren(shown, wanted) {
  const wantedChildren = [...wanted.childNodes];
  wantedChildren.forEach((child, index) => {
    const present = shown.childNodes[index];
    if (!present) shown.appendChild(child);
    else if (present.isEqualNode(child)) return;
    else if (present instanceof Element && child instanceof Element && present.tagName === child.tagName)
      patchElement(present, child);
    else present.replaceWith(child);
  });
  for (const surplus of [...shown.childNodes].slice(wantedChildren.length)) surplus.remove();
}

/** @param {string} id @param {Markup | Markup[]} markup */
function render(id, markup) {
  patchChildren(byId(id), Object.assign(document.createElement("template"), { innerHTML: toHtml(markup) }).content);
}

function playSectionEntry() {
  byId("main").scrollTop = 0;
  const frames = { opacity: [0, 1], transform: ["translateY(18px)", "none"], filter: ["blur(6px)", "blur(0)"] };
  [...byId("section").children].forEach((block, index) =>
    block.animate(frames, { duration: 520, delay: 70 * index, easing: "cubic-bezier(.2,.7,.2,1)", fill: "backwards" }),
  );
}

function draw() {
  render("side-bar", sideBar());
  render("section", [heading(SECTIONS[0]), product(), formats(), footer()]);
}

// ---- Theme ----

const THEME_REVEAL_MS = 700;
const THEME_REVEAL_LIMIT_MS = 1000;

/** @param {string} theme */
function applyTheme(theme) {
  document.documentElement.dataset.theme = theme;
  try {
    localStorage.setItem("hubTheme", theme);
  } catch {
    // The choice then lasts until the window closes.
  }
  draw();
}

/** @param {MouseEvent} click */
function growCircleFrom({ clientX: x, clientY: y }) {
  const radius = Math.hypot(Math.max(x, innerWidth - x), Math.max(y, innerHeight - y));
  document.documentElement.animate(
    { clipPath: [`circle(0 at ${x}px ${y}px)`, `circle(${radius}px at ${x}px ${y}px)`] },
    { duration: THEME_REVEAL_MS, easing: "cubic-bezier(.6,0,.2,1)", pseudoElement: "::view-transition-new(root)" },
  );
}

/** WebKitGTK offers them too, but the framework runs it without compositing, and there one blanks the window for good. */
const canShowTransitions = () => "startViewTransition" in document && state.info?.platform === "windows";

/** @param {string} theme @param {MouseEvent} click */
function chooseTheme(theme, click) {
  if (theme === currentTheme()) return;
  const byPointer = click.detail > 0;
  if (!canShowTransitions() || !byPointer || document.hidden) return applyTheme(theme);

  const transition = document.startViewTransition(() => applyTheme(theme));
  transition.ready.then(() => growCircleFrom(click)).catch(() => {});
  // A minimised window can stall the transition, and the page takes no clicks while it lasts.
  setTimeout(() => transition.skipTransition(), THEME_REVEAL_LIMIT_MS);
}

// ---- Background waves ----

const WAVES = { heightPx: 260, lines: 18, stepPx: 6, frequencyPerPx: 0.015, maxFrameSeconds: 0.05 };
const CALM_MOTION = { speed: 1.4, amplitudePx: 18 };
const BUSY_MOTION = { speed: CALM_MOTION.speed * 3.2, amplitudePx: CALM_MOTION.amplitudePx * 1.7 };

/** @param {number} value @param {number} target @param {number} share */
const approach = (value, target, share) => value + (target - value) * share;

/** @param {number} depth From 0 for the top line to 1 for the bottom one. */
const waveColour = (depth) =>
  currentTheme() === "dark"
    ? `rgba(125, 147, 255, ${0.06 + 0.34 * depth})`
    : `rgba(35, 70, 255, ${0.05 + 0.26 * depth})`;

/** The swell that trails the pointer. */
class PointerBump {
  /** @type {number | null} */
  pointerX = null;
  /** @type {number | null} */
  followedX = null;
  weight = 0;

  /** @param {HTMLElement} area */
  constructor(area) {
    area.addEventListener("mousemove", (event) => (this.pointerX = event.clientX - area.getBoundingClientRect().left));
    area.addEventListener("mouseleave", () => (this.pointerX = null));
  }

  advance() {
    const { pointerX } = this;
    this.weight = approach(this.weight, pointerX === null ? 0 : 1, 0.06);
    if (pointerX !== null) this.followedX = approach(this.followedX ?? pointerX, pointerX, 0.12);
  }

  /** @param {number} x */
  at(x) {
    return this.followedX === null ? 0 : this.weight * Math.exp(-(((x - this.followedX) / 120) ** 2));
  }
}

class Waves {
  canvas = /** @type {HTMLCanvasElement} */ (byId("waves"));
  context = /** @type {CanvasRenderingContext2D} */ (this.canvas.getContext("2d"));
  bump = new PointerBump(byId("main"));
  motion = { ...CALM_MOTION };
  phase = 0;

  /** @param {number} previousMs */
  run(previousMs = performance.now()) {
    requestAnimationFrame((nowMs) => {
      this.advance(Math.min(WAVES.maxFrameSeconds, (nowMs - previousMs) / 1000));
      this.draw();
      this.run(nowMs);
    });
  }

  /** @param {number} seconds */
  advance(seconds) {
    const target = isBusy() ? BUSY_MOTION : CALM_MOTION;
    this.motion.speed = approach(this.motion.speed, target.speed, 0.05);
    this.motion.amplitudePx = approach(this.motion.amplitudePx, target.amplitudePx, 0.05);
    this.phase += seconds * this.motion.speed;
    this.bump.advance();
  }

  draw() {
    const { context } = this;
    const width = this.canvas.clientWidth;
    this.clear(width);
    context.lineWidth = 1.2;
    for (let line = 0; line < WAVES.lines; line++) {
      context.beginPath();
      for (let x = 0; x <= width; x += WAVES.stepPx) context.lineTo(x, this.heightAt(x, line, width));
      context.strokeStyle = waveColour(line / (WAVES.lines - 1));
      context.stroke();
    }
  }

  /** @param {number} width */
  clear(width) {
    const ratio = Math.min(2, devicePixelRatio);
    const bufferWidth = Math.round(width * ratio);
    if (this.canvas.width !== bufferWidth)
      Object.assign(this.canvas, { width: bufferWidth, height: WAVES.heightPx * ratio });
    this.context.setTransform(ratio, 0, 0, ratio, 0, 0);
    this.context.clearRect(0, 0, width, WAVES.heightPx);
  }

  /** @param {number} x @param {number} line @param {number} width */
  heightAt(x, line, width) {
    const { phase } = this;
    const angle = x * WAVES.frequencyPerPx;
    const ripple =
      0.7 * Math.sin(angle + 2 * phase + 0.32 * line) + 0.3 * Math.sin(2.3 * angle - 1.3 * phase + 0.18 * line);
    const envelope = Math.sin((Math.PI * x) / width);
    const swell = 42 * this.bump.at(x) * Math.sin(4 * phase + 0.5 * line);
    return 34 + 8 * line + envelope * this.motion.amplitudePx * ripple + swell;
  }
}

// ---- Start ----

/** @type {Record<string, () => void>} */
const ACTIONS = {
  check: () => checkForUpdate({ byUser: true }),
  install,
  plugins: () => callNative("hubOpen", "plugins"),
};

/** @param {Event} event */
const buttonOf = (event) => /** @type {Element} */ (event.target).closest("button");

/** @param {MouseEvent} click */
function handleClick(click) {
  const { action, chooseTheme: theme, window: windowAction } = buttonOf(click)?.dataset ?? {};
  if (action) ACTIONS[action]();
  if (theme) chooseTheme(theme, click);
  if (windowAction) callNative("hubWindow", windowAction);
}

/**
 * A double click is known by its second press: the window move takes each release, so no "dblclick" would ever come.
 * @param {MouseEvent} press
 */
function handleTitleBarPress(press) {
  if (press.button === 0 && !buttonOf(press)) callNative("hubWindow", press.detail === 2 ? "max" : "drag");
}

async function start() {
  document.addEventListener("click", handleClick);
  byId("title-bar").addEventListener("mousedown", handleTitleBarPress);
  new Waves().run();
  if (!hasNative("hubInfo")) return update(SAMPLE_DATA);

  window.__JUCE__?.backend.addEventListener("hubUpdate", (prog) => update({ prog }));
  await refreshInfo();
  await checkForUpdate({ byUser: false });
}

draw();
playSectionEntry();
new Promise((resolve) => {
  window.addEventListener("juce-ready", resolve);
  setTimeout(resolve, LIBRARY_WAIT_MS);
}).then(start);
