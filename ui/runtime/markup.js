/** @param {unknown} value */
const escapeMarkup = (value) => String(value).replace(/[&<>"]/g, (character) => `&#${character.charCodeAt(0)};`);

/** @param {Record<string, unknown>} style */
function styleToCss(style) {
  const kebabCase = (/** @type {string} */ name) => name.replace(/[A-Z]/g, (capital) => `-${capital.toLowerCase()}`);
  return Object.entries(style)
    .map(([name, value]) => `${kebabCase(name)}:${value}`)
    .join(";");
}

/**
 * Markup that the page's own code has built. Nothing else is ever inserted as markup, and no JSON value can pass for
 * one of these, so a name from a preset file stays text whatever it holds.
 */
class MarkupNode {
  /** @param {string} tag @param {Record<string, any>} props @param {unknown[]} children */
  constructor(tag, props, children) {
    const attributes = Object.entries(props).map(([name, value]) => {
      const text = name === "style" && typeof value === "object" ? styleToCss(value) : value;
      return ` ${name === "className" ? "class" : name}="${escapeMarkup(text)}"`;
    });
    const content = children.flat().map((child) => (child instanceof MarkupNode ? child.markup : escapeMarkup(child)));
    /** @type {string} */
    this.markup = `<${tag}${attributes.join("")}>${content.join("")}</${tag}>`;
  }
}

const React = {
  /** @param {string} tag @param {Record<string, any> | null} props @param {...unknown} children */
  createElement: (tag, props, ...children) => new MarkupNode(tag, props ?? {}, children),
};
