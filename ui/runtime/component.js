/** The base of the page's component: a state that changes at once, and a render that follows in the next frame.
 * @template State */
class DCLogic {
  state = /** @type {State} */ ({});
  /** Set by `dcMount`. */
  render = () => {};
  #renderPending = false;

  /** @param {Record<string, any>} props */
  constructor(props) {
    this.props = props;
  }

  /** @param {Partial<State> | ((state: State) => Partial<State>)} patch */
  setState(patch) {
    this.state = { ...this.state, ...(typeof patch === "function" ? patch(this.state) : patch) };
    if (this.#renderPending) return;
    this.#renderPending = true;
    requestAnimationFrame(() => {
      this.#renderPending = false;
      this.render();
    });
  }
}

/** @param {string} templateHtml @param {string} logicSource @param {Record<string, any>} props @param {Element} container */
function dcMount(templateHtml, logicSource, props, container) {
  const template = document.createElement("template");
  template.innerHTML = templateHtml;
  const helmet = template.content.querySelector("helmet");
  document.head.append(...(helmet?.children ?? []));
  helmet?.remove();

  const Logic = new Function("DCLogic", `${logicSource}\nreturn Component;`)(DCLogic);
  const component = new Logic(props);
  const scope = { values: {} };
  const update = buildChildren(template.content.querySelector("x-dc") ?? template.content, container, scope);
  component.render = () => {
    scope.values = component.renderVals();
    update();
    component.componentDidUpdate?.();
  };
  component.render();
  component.componentDidMount?.();
  return component;
}
