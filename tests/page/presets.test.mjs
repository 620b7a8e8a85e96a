// The preset browser, on the plug-in's store and on its own.
import assert from "node:assert/strict";
import { test } from "node:test";
import { knob, openEditor, titled } from "./support/editor.mjs";

const row = (name) => `.preset-list .preset-row:has(.preset-name:text-is("${name}"))`;
const message = (editor) => editor.text(".message");

async function saveAs(editor, name) {
  if ((await editor.page.locator(".naming").count()) === 0) await editor.click(".save");
  await editor.page.fill(".naming input", name);
  await editor.press("Enter");
}

for (const [where, standAlone, folder] of [
  ["the plug-in's folder", false, "C:\\Presets"],
  ["local storage", true, "localStorage"],
])
  test(`presets are saved, replaced, loaded and deleted in ${where}`, async (t) => {
    const editor = await openEditor(t, { standAlone });
    while (await editor.page.locator(".loading").count()) await editor.wait(500);
    await editor.drag(knob("g_dose"), 0, 40);
    await editor.click(titled("Open presets"));
    await saveAs(editor, "  ");
    assert.equal(await message(editor), "Enter a name");
    await saveAs(editor, "Verse");
    assert.equal(await message(editor), `Saved to ${folder}`);
    assert.equal(await editor.text(".current"), "No.07 Verse");

    await editor.click(row("Heavy"));
    await editor.click(titled("Open presets"));
    assert.equal(await editor.text(row("Verse")), "No.07 Verse 70 ✕");
    await saveAs(editor, "Verse");
    assert.deepEqual([await message(editor), await editor.text(".save")], ['"Verse" already exists', "REPLACE"]);
    assert.equal(await editor.text(row("Verse")), "No.07 Verse 70 ✕");
    await editor.click(".save");
    assert.equal(await editor.text(row("Verse")), "No.07 Verse 50 ✕");

    await saveAs(editor, "Bridge");
    await saveAs(editor, "Verse");
    await saveAs(editor, "Bridge");
    assert.equal(await message(editor), '"Bridge" already exists', "leave to replace Verse does not cover Bridge");
    await editor.press("Escape");

    await editor.click(row("Verse"));
    await editor.click(titled("Open presets"));
    for (const [name, title] of [
      ["Bridge", "No.07 Verse"],
      ["Verse", "No.01 Chorus Drip *"],
    ]) {
      await editor.click(`${row(name)} .delete`);
      assert.equal(await editor.text(`${row(name)} .delete`), "DELETE?");
      await editor.click(`${row(name)} .delete`);
      assert.deepEqual([await message(editor), await editor.text(".current")], ["Preset moved to the trash", title]);
    }
    assert.equal(await editor.text(knob("drive_amount")), "DRIVE 70 %", "the sound stays when its preset goes");
    await editor.wait(4500);
    assert.equal(await message(editor), "");
  });

test("a half-typed name keeps its focus and its caret while the page renders", async (t) => {
  const editor = await openEditor(t);
  await editor.run(() => plugin.play());
  await editor.click(titled("Open presets"));
  await editor.click(".save");
  assert.equal(await editor.page.inputValue(".naming input"), "My mix 01");
  for (const key of ["a", "d", "ArrowLeft", "b", "c"]) {
    await editor.press(key);
    await editor.automate({ g_dose: key.length });
  }
  assert.equal(await editor.page.inputValue(".naming input"), "abcd");
});

test("each failure of the store has its message, and leaves the list as it was", async (t) => {
  const editor = await openEditor(t, {
    project: { presets: [{ name: "Kept", file: "Kept.tarnovela", p: { mods: {} } }] },
  });
  await editor.click(titled("Open presets"));
  const remove = async () => {
    await editor.click(".delete");
    await editor.click(".delete");
  };
  for (const [name, reply, act, expected] of [
    ["Save", { ok: false, error: "Could not write X" }, () => saveAs(editor, "New"), "Could not write X"],
    ["Save", null, () => saveAs(editor, "New"), "Could not save"],
    ["Delete", { ok: false }, remove, "Could not delete"],
    ["Import", null, () => editor.click(titled("Import")), "Could not import"],
    ["Import", { imported: 0, failed: 0 }, () => editor.click(titled("Import")), ""],
    ["Reveal", false, () => editor.click(titled("Open the presets folder")), "Could not open the folder"],
  ]) {
    await editor.answer(`tarnovelaPreset${name}`, reply);
    await act();
    assert.deepEqual([await message(editor), await editor.text(".count")], [expected, "7"]);
  }
});

test("an imported preset's name, file and folder are only ever text, and its mark finds it again", async (t) => {
  const markup = '<img src=x onerror="window.ran=true">';
  const items = [{ name: markup, file: `">${markup}`, p: { dose: 1, mods: { REVERB: { v: [0.9] } } } }];
  const editor = await openEditor(t);
  await editor.answer("tarnovelaPresetImport", { imported: 1, failed: 2, dir: markup, items });
  await editor.click(titled("Open presets"));
  await editor.click(titled("Import"));
  assert.equal(await message(editor), "1 imported · 2 invalid");
  await editor.answer("tarnovelaPresetSave", { ok: false, error: markup });
  await saveAs(editor, "New");
  assert.equal(await message(editor), markup);
  await editor.click(".preset-list .preset-row >> nth=6");
  await editor.assertValues({ rev_size: 90, g_dose: 50 });

  const reopened = await openEditor(t, { project: { ...(await editor.project()), presets: items } });
  assert.equal(await reopened.text(".current"), `No.07 ${markup}`);
  for (const { page } of [editor, reopened])
    assert.equal(await page.evaluate(() => window.ran ?? document.querySelector("[onerror]")), null);
});
