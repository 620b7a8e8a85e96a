// The template is turned into live nodes once. A render then only writes what has changed, so focus, a half-typed
// name and a drag all survive it.

/** @typedef {{ values: Record<string, any>, parent?: TemplateScope }} TemplateScope */
/** @typedef {() => void} Updater */

const EXPRESSION = /\{\{\s*(.*?)\s*\}\}/;
const WHOLE_EXPRESSION = /^\s*\{\{\s*([^{}]*?)\s*\}\}\s*$/;

/** Per attribute, the events between which its style applies. */
const STATE_STYLES = {
  "style-hover": { from: "pointerenter", until: ["pointerleave"] },
  "style-active": { from: "pointerdown", until: ["pointerup", "pointerleave"] },
  "style-focus": { from: "focus", until: ["blur"] },
};

/** @param {string} path @param {TemplateScope} scope @returns {() => any} */
function pathReader(path, scope) {
  const keys = path.split(".");
  return () => {
    let owner = scope;
    while (owner.parent && !(keys[0] in owner.values)) owner = owner.parent;
    let value = owner.values;
    for (const key of keys) value = value?.[key];
    return value;
  };
}

/** Reads an attribute that holds one expression. @param {string | null} text @param {TemplateScope} scope */
const valueReader = (text, scope) => pathReader(text?.match(EXPRESSION)?.[1] ?? "", scope);

/** Reads a text in which expressions may stand. @param {string} text @param {TemplateScope} scope */
function textReader(text, scope) {
  const pieces = text.split(EXPRESSION).map((piece, i) => (i % 2 ? pathReader(piece, scope) : () => piece));
  return () => pieces.reduce((joined, piece) => joined + (piece() ?? ""), "");
}

/** @template T @param {() => T} read @param {(value: T) => void} write @returns {Updater} */
function whenChanged(read, write) {
  /** @type {T | symbol} */
  let written = Symbol();
  return () => {
    const value = read();
    if (value !== written) write((written = value));
  };
}

/** @param {Element} element @param {Attr} attribute @param {TemplateScope} scope */
function bindEvent(element, { name, value }, scope) {
  const handler = valueReader(value, scope);
  const type = name === "ondoubleclick" ? "dblclick" : name.slice("on".length);
  element.addEventListener(type, (event) => handler()?.(event), { passive: false });
}

/** @param {Element} source @param {Element} element @param {TemplateScope} scope */
function bindStyle(source, element, scope) {
  const layers = [textReader(source.getAttribute("style") ?? "", scope)];
  // Through the style object, not the attribute: WebKitGTK holds on to every style attribute that sets a custom
  // property, until much later, and the meters write theirs at every frame.
  const { style } = /** @type {Element & ElementCSSInlineStyle} */ (element);
  const update = whenChanged(
    () => layers.map((layer) => layer()).join(";"),
    (css) => (style.cssText = css),
  );
  for (const [name, { from, until }] of Object.entries(STATE_STYLES)) {
    if (!source.hasAttribute(name)) continue;
    const style = textReader(source.getAttribute(name) ?? "", scope);
    let applies = false;
    layers.push(() => (applies ? style() : ""));
    for (const type of [from, ...until])
      element.addEventListener(type, () => {
        applies = type === from;
        update();
      });
  }
  return update;
}

/** @param {Element} element @param {Attr} attribute @param {TemplateScope} scope @returns {Updater} */
function bindAttribute(element, { name, value }, scope) {
  const read = textReader(value, scope);
  if (name !== "value" || !(element instanceof HTMLInputElement))
    return whenChanged(read, (text) => element.setAttribute(name, text));
  // Writing the text that a field already holds would move its caret.
  return () => {
    if (element.value !== read()) element.value = read();
  };
}

/** @param {Element} source @param {Element} element @param {TemplateScope} scope */
function bindAttributes(source, element, scope) {
  const updaters = [];
  let styled = false;
  for (const attribute of source.attributes) {
    const { name, value } = attribute;
    if (name.startsWith("hint-")) continue;
    if (name.startsWith("on")) bindEvent(element, attribute, scope);
    else if (name.startsWith("style")) styled = true;
    else if (EXPRESSION.test(value)) updaters.push(bindAttribute(element, attribute, scope));
    else element.setAttribute(name, value);
  }
  return styled ? [...updaters, bindStyle(source, element, scope)] : updaters;
}

/** @param {Element} element @param {() => unknown} read */
function bindContent(element, read) {
  return whenChanged(read, (value) => {
    if (value instanceof MarkupNode) element.innerHTML = value.markup;
    else element.textContent = String(value ?? "");
  });
}

/** @param {Element} source @param {ParentNode} parent @param {TemplateScope} scope @returns {Updater[]} */
function buildElement(source, parent, scope) {
  const element = parent.appendChild(document.createElementNS(source.namespaceURI, source.localName));
  const onlyPath = source.childElementCount === 0 && source.textContent?.match(WHOLE_EXPRESSION)?.[1];
  const content = onlyPath ? bindContent(element, pathReader(onlyPath, scope)) : buildChildren(source, element, scope);
  return [...bindAttributes(source, element, scope), content];
}

/** @param {string} text @param {ParentNode} parent @param {TemplateScope} scope @returns {Updater[]} */
function buildText(text, parent, scope) {
  if (!text.trim()) return [];
  const node = parent.appendChild(document.createTextNode(text));
  return EXPRESSION.test(text) ? [whenChanged(textReader(text, scope), (value) => (node.data = value))] : [];
}

/** Keeps one copy of the source's children for each set of values that `read` gives.
 * @param {Element} source @param {ParentNode} parent @param {TemplateScope} scope
 * @param {() => Record<string, any>[]} read @returns {Updater} */
function buildRepeated(source, parent, scope, read) {
  const end = parent.appendChild(document.createComment(""));
  /** @type {{ start: Comment, scope: TemplateScope, update: Updater }[]} */
  const copies = [];

  function addCopy() {
    const fragment = document.createDocumentFragment();
    const start = fragment.appendChild(document.createComment(""));
    const inner = { values: {}, parent: scope };
    copies.push({ start, scope: inner, update: buildChildren(source, fragment, inner) });
    end.before(fragment);
  }

  /** @param {number} count */
  function keepCopies(count) {
    const [{ start }] = copies.splice(count);
    while (start.nextSibling !== end) start.nextSibling?.remove();
    start.remove();
  }

  return () => {
    const rows = read();
    if (copies.length > rows.length) keepCopies(rows.length);
    while (copies.length < rows.length) addCopy();
    copies.forEach((copy, i) => {
      copy.scope.values = rows[i];
      copy.update();
    });
  };
}

/** @param {Node} source @param {ParentNode} parent @param {TemplateScope} scope @returns {Updater[]} */
function buildNode(source, parent, scope) {
  if (source instanceof Text) return buildText(source.data, parent, scope);
  if (!(source instanceof Element)) return [];
  if (source.localName === "sc-if") {
    const shown = valueReader(source.getAttribute("value"), scope);
    return [buildRepeated(source, parent, scope, () => (shown() ? [{}] : []))];
  }
  if (source.localName === "sc-for") {
    /** @type {() => unknown[] | undefined} */
    const list = valueReader(source.getAttribute("list"), scope);
    const name = source.getAttribute("as") ?? "item";
    return [buildRepeated(source, parent, scope, () => (list() ?? []).map((item, index) => ({ [name]: item, index })))];
  }
  return buildElement(source, parent, scope);
}

/** Appends live copies of the source's children to `parent`.
 * @param {Node} source @param {ParentNode} parent @param {TemplateScope} scope @returns {Updater} */
function buildChildren(source, parent, scope) {
  const updaters = [...source.childNodes].flatMap((child) => buildNode(child, parent, scope));
  return () => updaters.forEach((update) => update());
}
