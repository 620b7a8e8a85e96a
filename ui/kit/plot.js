const PAGE_WIDTH_PX = 1000;

/** The colours of the dark screens. */
const LIGHT = {
  blue: "#5c7dff",
  cyan: "#4fdcf0",
  amber: "#ffb65c",
  coral: "#ff6b82",
  white: "#eef2ff",
  dim: "#8792b5",
  screen: "#0a0d17",
};

/** @typedef {{ color: string, alpha?: number, width?: number, dash?: number[] }} Pen */
/** @typedef {{ left?: number, right?: number, top?: number, bottom?: number }} Insets in pixels */
/** @typedef {[position: number, text: string]} Mark */

/** @satisfies {Record<string, Pen>} */
const PEN = {
  grid: { color: LIGHT.dim, alpha: 0.13 },
  axis: { color: LIGHT.dim, alpha: 0.36 },
  /** What goes into a stage, beside the glowing trace of what comes out. */
  source: { color: LIGHT.white, alpha: 0.6, width: 1.25, dash: [0.5, 4] },
  limit: { color: LIGHT.amber, alpha: 0.9, dash: [5, 5] },
};

/** Room for a scale on the left and a ruler below. */
const AXES = { left: 44, right: 20, top: 12, bottom: 28 };
/** Room for a ruler alone. */
const RULER_ONLY = { ...AXES, left: 20 };

/** Reading a size forces a layout, and a screen's size never changes. @type {WeakMap<Element, number[]>} */
const screenSizes = new WeakMap();

/** @param {number} count @param {(u: number, index: number) => number} height @returns {Point[]} */
const sampleCurve = (count, height) => times(count, (i) => [i / (count - 1), height(i / (count - 1), i)]);

/** The newest value stands at the right edge. @param {number[]} heights @param {number} capacity @returns {Point[]} */
const historyCurve = (heights, capacity) => heights.map((v, i) => [1 - (heights.length - 1 - i) / (capacity - 1), v]);

/** @param {string[]} texts @returns {Mark[]} */
const evenMarks = (texts) => texts.map((text, i) => [i / (texts.length - 1), text]);

/** @param {ValueRange} axis @param {number[]} frequencies @returns {Mark[]} */
const frequencyMarks = (axis, frequencies) =>
  frequencies.map((hz) => [axis.unreal(hz), hz < 1000 ? `${hz}` : `${hz / 1000}k`]);

/** @param {(db: number) => number} height @param {number[]} levels @returns {Mark[]} */
const decibelMarks = (height, levels) => levels.map((db) => [height(db), signed(point(db))]);

/** A rectangle of a canvas, drawn on in shares of its size: `u` from the left, `v` from the bottom. */
class Plot {
  /** @param {CanvasRenderingContext2D} context @param {number} left @param {number} top @param {number} width @param {number} height */
  constructor(context, left, top, width, height) {
    this.context = context;
    this.left = left;
    this.top = top;
    this.width = width;
    this.height = height;
  }

  /** The whole of the screen with that `data-screen` name, which must be on the page. @param {string} name */
  static of(name) {
    const canvas = /** @type {HTMLCanvasElement} */ (document.querySelector(`canvas[data-screen="${name}"]`));
    if (!screenSizes.has(canvas)) screenSizes.set(canvas, [canvas.clientWidth, canvas.clientHeight]);
    const [width, height] = screenSizes.get(canvas) ?? [];
    return new Plot(/** @type {CanvasRenderingContext2D} */ (canvas.getContext("2d")), 0, 0, width, height);
  }

  /** Wipes the canvas and gives it one pixel for each of the monitor's. @param {number} zoom */
  cleared(zoom) {
    const { context } = this;
    const density = devicePixelRatio * zoom;
    const [width, height] = [Math.round(this.width * density), Math.round(this.height * density)];
    if (context.canvas.width !== width || context.canvas.height !== height)
      Object.assign(context.canvas, { width, height });
    context.setTransform(density, 0, 0, density, 0, 0);
    context.clearRect(0, 0, this.width, this.height);
    context.lineJoin = context.lineCap = "round";
    context.textBaseline = "middle";
    return this;
  }

  /** @param {Insets} insets */
  inset({ left = 0, right = 0, top = 0, bottom = 0 }) {
    return new Plot(
      this.context,
      this.left + left,
      this.top + top,
      this.width - left - right,
      this.height - top - bottom,
    );
  }

  /** The plot's left part and, after a gap, its last `widthPx`. @param {number} widthPx */
  split(widthPx, gapPx = 32) {
    return [this.inset({ right: widthPx + gapPx }), this.inset({ left: this.width - widthPx })];
  }

  /** @param {number} u */
  x(u) {
    return this.left + u * this.width;
  }

  /** @param {number} v */
  y(v) {
    return this.top + (1 - v) * this.height;
  }

  /** The pointer's distance in pixels from a point. @param {MouseEvent} event @param {number} zoom @param {Point} point */
  distanceTo(event, zoom, [u, v]) {
    // Under CSS zoom some browsers report rectangles zoomed and others do not; the page's own width tells which.
    const reported = (document.querySelector(".page")?.getBoundingClientRect().width ?? 0) / PAGE_WIDTH_PX;
    const { left, top } = this.context.canvas.getBoundingClientRect();
    return Math.hypot(
      event.clientX / zoom - left / reported - this.x(u),
      event.clientY / zoom - top / reported - this.y(v),
    );
  }

  /** @param {() => void} draw */
  clipped(draw) {
    this.context.save();
    this.context.beginPath();
    this.context.rect(this.left, this.top, this.width, this.height);
    this.context.clip();
    draw();
    this.context.restore();
  }

  /** A null breaks the line. @param {(Point | null)[]} points */
  #follow(points) {
    this.context.beginPath();
    let joined = false;
    for (const point of points) {
      if (point && joined) this.context.lineTo(this.x(point[0]), this.y(point[1]));
      else if (point) this.context.moveTo(this.x(point[0]), this.y(point[1]));
      joined = point !== null;
    }
  }

  /** @param {Pen} pen */
  #stroke({ color, alpha = 1, width = 1, dash = [] }) {
    Object.assign(this.context, { strokeStyle: color, globalAlpha: alpha, lineWidth: width });
    this.context.setLineDash(dash);
    this.context.stroke();
  }

  /** @param {string | CanvasGradient} style @param {number} alpha */
  #fill(style, alpha) {
    Object.assign(this.context, { fillStyle: style, globalAlpha: alpha });
    this.context.fill();
  }

  /** @param {(Point | null)[]} points @param {Pen} pen */
  trace(points, pen) {
    this.#follow(points);
    this.#stroke(pen);
  }

  /** A luminous trace. Layered strokes cost far less than a blur. @param {(Point | null)[]} points */
  glow(points, color = LIGHT.blue) {
    this.#follow(points);
    this.#stroke({ color, alpha: 0.1, width: 10 });
    this.#stroke({ color, alpha: 0.22, width: 5 });
    this.#stroke({ color, width: 2.2 });
    this.#stroke({ color: LIGHT.white, alpha: 0.75, width: 0.9 });
  }

  /** A line across the plot, on whole pixels. @param {number} v @param {Pen} pen */
  level(v, pen) {
    const crisp = 1 - (Math.floor(this.y(v)) + 0.5 - this.top) / this.height;
    this.trace(
      sampleCurve(2, () => crisp),
      pen,
    );
  }

  /** A line up the plot, on whole pixels. @param {number} u @param {Pen} pen */
  upright(u, pen, from = 0, to = 1) {
    const crisp = (Math.floor(this.x(u)) + 0.5 - this.left) / this.width;
    this.trace(
      [from, to].map((v) => [crisp, v]),
      pen,
    );
  }

  /** @param {Point[]} points @param {string} color @param {number} alpha */
  polygon(points, color, alpha) {
    this.#follow(points);
    this.#fill(color, alpha);
  }

  /** Fills between a curve and the height `base`, fading towards it. @param {Point[]} points @param {number} base */
  area(points, base, color = LIGHT.blue, alpha = 0.4) {
    if (points.length < 2) return;
    const shade = this.context.createLinearGradient(0, this.y(0), 0, this.y(1));
    if (base > 0) shade.addColorStop(0, color);
    shade.addColorStop(clamp(base), `${color}20`);
    if (base < 1) shade.addColorStop(1, color);
    this.#follow([[points[0][0], base], ...points, [points[points.length - 1][0], base]]);
    this.#fill(shade, alpha);
  }

  /** @param {Point} corner @param {Point} opposite @param {string} color @param {number} alpha */
  box([u0, v0], [u1, v1], color, alpha) {
    this.context.beginPath();
    this.context.rect(this.x(u0), this.y(v1), (u1 - u0) * this.width, (v1 - v0) * this.height);
    this.#fill(color, alpha);
  }

  /** @param {number[][]} bars each its centre, its bottom and its top @param {Pen} pen */
  bars(bars, { color, alpha = 1, width = 1 }) {
    Object.assign(this.context, { fillStyle: color, globalAlpha: alpha });
    for (const [u, bottom, top] of bars)
      this.context.fillRect(this.x(u) - width / 2, this.y(top), width, (top - bottom) * this.height);
  }

  /** @param {Point} centre @param {number} radiusPx */
  #circle([u, v], radiusPx) {
    this.context.beginPath();
    this.context.arc(this.x(u), this.y(v), radiusPx, 0, TURN);
  }

  /** @param {Point} centre @param {number} radiusPx @param {string} color */
  disc(centre, radiusPx, color, alpha = 1) {
    this.#circle(centre, radiusPx);
    this.#fill(color, alpha);
  }

  /** @param {Point} centre @param {number} radiusPx @param {Pen} pen */
  ring(centre, radiusPx, pen) {
    this.#circle(centre, radiusPx);
    this.#stroke(pen);
  }

  /** A luminous point. @param {Point} centre */
  spark(centre, color = LIGHT.blue) {
    this.disc(centre, 11, color, 0.14);
    this.disc(centre, 6.5, color, 0.45);
    this.disc(centre, 3, LIGHT.white);
  }

  /**
   * @param {string} text @param {Point} point
   * @param {{ align?: CanvasTextAlign, dx?: number, dy?: number, color?: string, size?: number }} style
   */
  label(text, [u, v], { align = "center", dx = 0, dy = 0, color = LIGHT.dim, size = 10 } = {}) {
    const font = `500 ${size}px "IBM Plex Mono", monospace`;
    if (this.context.font !== font) this.context.font = font;
    Object.assign(this.context, { textAlign: align, fillStyle: color, globalAlpha: 1 });
    this.context.fillText(text, this.x(u) + dx, this.y(v) + dy);
  }

  /** A label on a plate of its own, kept inside the plot. @param {string} text @param {Point} point */
  plate(text, [u, v], { dy = 0, color = LIGHT.white } = {}) {
    const [halfWidth, halfHeight] = [(3 * text.length + 8) / this.width, 10 / this.height];
    /** @type {Point} */
    const centre = [clamp(u, halfWidth, 1 - halfWidth), clamp(v - dy / this.height, halfHeight, 1 - halfHeight)];
    this.context.beginPath();
    this.context.roundRect(this.x(centre[0] - halfWidth), this.y(centre[1]) - 10, 2 * halfWidth * this.width, 20, 5);
    this.#fill(LIGHT.screen, 0.88);
    this.#stroke({ color, alpha: 0.35 });
    this.label(text, centre, { color, dy: 0.5 });
  }

  /** Says why there is nothing to see. @param {string} text */
  notice(text) {
    this.plate(text, [0.5, 0.5], { color: LIGHT.dim });
  }

  /** A text under the plot. @param {string} text */
  caption(text, u = 0.5) {
    this.label(text, [u, 0], { dy: 15, align: u <= 0 ? "left" : u >= 1 ? "right" : "center" });
  }

  /** Upright grid lines, named under the plot. @param {Mark[]} marks */
  ruler(marks) {
    for (const [u, text] of marks) {
      this.upright(u, PEN.grid);
      this.caption(text, u);
    }
  }

  /** Level grid lines, named left of the plot. @param {Mark[]} marks */
  scale(marks) {
    for (const [v, text] of marks) {
      this.level(v, PEN.grid);
      this.label(text, [0, v], { align: "right", dx: -8 });
    }
  }

  /** A slim bar along the foot of the plot, filled from its middle to `u`. @param {number} u @param {string} color */
  balance(u, color) {
    this.box([0, 0.04], [1, 0.06], LIGHT.dim, 0.25);
    this.box([0.5, 0.04], [u, 0.06], color, 1);
    this.upright(u, { color: LIGHT.white, width: 2 }, 0.025, 0.075);
  }

  /** An oscilloscope's graticule. @param {number} columns @param {number} rows */
  graticule(columns, rows) {
    for (let i = 0; i <= columns; i++) this.upright(i / columns, PEN.grid);
    for (let i = 0; i <= rows; i++) this.level(i / rows, 2 * i === rows ? PEN.axis : PEN.grid);
  }
}
