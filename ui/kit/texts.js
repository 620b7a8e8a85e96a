/** A number with a decimal point, and never "-0.0". @param {number} x */
const point = (x, decimals = 0) => x.toFixed(decimals).replace(/^-(?=[0.]+$)/, "");
/** @param {string} text */
const withComma = (text) => text.replace(".", ",");
/** A number with a decimal comma. @param {number} x @param {number} decimals */
const comma = (x, decimals) => withComma(point(x, decimals));
/** @param {number} n */
const twoDigits = (n) => String(n).padStart(2, "0");
/** The place of a module or a preset in its list. @param {number} index */
const numberText = (index) => `No.${twoDigits(index + 1)}`;

/** Gives a written number its sign: "+", a true minus, or `atZero`. @param {string} number */
function signed(number, atZero = "") {
  if (number.startsWith("-")) return `−${number.slice(1)}`;
  return (/[1-9]/.test(number) ? "+" : atZero) + number;
}

/** @param {number} x */
const plusAboveZero = (x) => (x > 0.05 ? "+" : "");

/** @param {number} hz */
function hertzText(hz) {
  return hz >= 1000 ? `${point(hz / 1000, 1)} kHz` : `${point(hz, hz < 10 ? 2 : 0)} Hz`;
}

/** The usual text for each kind of value. @satisfies {Record<string, (x: number) => string>} */
const fmt = {
  db: (x) => `${point(x, 1)} dB`,
  gain: (x) => `${plusAboveZero(x)}${point(x, 1)} dB`,
  ms: (x) => `${point(x, x < 10 ? 1 : 0)} ms`,
  wholeMs: (x) => `${point(x)} ms`,
  s: (x) => `${point(x, 1)} s`,
  hz: hertzText,
  pct: (x) => `${point(x)}%`,
  q: (x) => `Q ${point(x, 2)}`,
  plain: (x) => point(x, 2),
};

/** The texts of the panels that write a decimal comma. @satisfies {Record<string, (x: number) => string>} */
const commaFmt = {
  db: (x) => `${comma(x, 1)} dB`,
  level: (x) => (x <= -99 ? "−∞ dB" : `${comma(x, 1)} dB`),
  ms: (x) => withComma(fmt.ms(x)),
  hz: (x) => withComma(hertzText(x)),
  pct: (x) => `${point(x)} %`,
  st: (x) => `${signed(comma(x, 1))} st`,
};

/** The first name whose limit lies above `x`. @param {Record<string, number>} limits @param {number} x */
const nameBelow = (limits, x) => Object.keys(limits).find((name) => x < limits[name]) ?? "";

/** A value from outside the page as text; anything but a text or a number counts as none. @param {unknown} value */
const asText = (value) => (typeof value === "string" || typeof value === "number" ? String(value) : "");
