// The template runtime, on a template of its own.
import assert from "node:assert/strict";
import { test } from "node:test";
import { openEditor } from "./support/editor.mjs";

const TEMPLATE = `<x-dc>
  <sc-for list="{{ rows }}" as="row" hint-count="2">
    <sc-if value="{{ row.shown }}"><p title="{{ index }} of {{ total }}{{ no.such.value }}">{{ row.content }}</p></sc-if>
  </sc-for>
  <b style="color: red" style-hover="color: {{ hovered }}" hint-size="1" onDoubleClick="{{ shorten }}">end</b>
</x-dc>`;

const LOGIC = `class Component extends DCLogic {
  state = { total: 4 };
  renders = 0;
  renderVals() {
    const built = React.createElement("i", { className: "built", style: { fontSize: "9px" } }, "<u>");
    const contents = ["<u>text</u>", built, JSON.parse(JSON.stringify(built)), "hidden"].slice(0, this.state.total);
    const rows = contents.map((content) => ({ content, shown: content !== "hidden" }));
    const shorten = () => [1, 2].forEach((less) => this.setState(({ total }) => ({ total: total - less })));
    this.renders++;
    return { rows, shorten, total: this.state.total, hovered: "blue" };
  }
}`;

test("only nodes that the page built become markup, and a render keeps the elements that stay", async (t) => {
  const editor = await openEditor(t);
  await editor.run(
    ([template, logic]) => {
      const container = Object.assign(document.createElement("div"), {
        id: "trial",
        style: "position: fixed; z-index: 9",
      });
      window.trial = dcMount(template, logic, {}, document.body.appendChild(container));
      window.firstRow = container.querySelector("p");
    },
    [TEMPLATE, LOGIC],
  );
  const markup = async () => (await editor.page.innerHTML("#trial")).replaceAll("<!---->", "");

  assert.equal(
    await markup(),
    '<p title="0 of 4">&lt;u&gt;text&lt;/u&gt;</p>' +
      '<p title="1 of 4"><i class="built" style="font-size:9px">&lt;u&gt;</i></p>' +
      '<p title="2 of 4">[object Object]</p><b style="color: red;">end</b>',
  );
  await editor.page.dispatchEvent("#trial b", "pointerenter");
  await editor.page.dispatchEvent("#trial b", "dblclick");
  await editor.wait();
  assert.equal(await markup(), '<p title="0 of 1">&lt;u&gt;text&lt;/u&gt;</p><b style="color: blue;">end</b>');
  assert.deepEqual(await editor.run(() => [trial.renders, firstRow.isConnected]), [2, true]);
});
