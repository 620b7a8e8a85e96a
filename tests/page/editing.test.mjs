// The mouse and the keyboard, and what the host hears of them.
import assert from "node:assert/strict";
import { test } from "node:test";
import { SCREEN, knob, openEditor, option, titled } from "./support/editor.mjs";

/** What the host heard of one parameter, with each value as "v". */
const lane = (heard, id) =>
  heard
    .filter(([name]) => name === id)
    .map(([, what]) => (typeof what === "string" ? what : "v"))
    .join(" ");
const undo = (editor) => editor.click(titled("Undo"));

test("a drag is one gesture and one undo entry; Shift is fine, and a double click resets", async (t) => {
  const editor = await openEditor(t);
  await editor.open("GATE");
  await editor.heard();
  await editor.drag(knob("gate_threshold"), 0, 100);
  assert.equal(lane(await editor.heard(), "gate_threshold"), "begin v v end");
  await editor.assertValues({ gate_threshold: -30 });
  assert.equal(await editor.text(".current"), "No.01 Chorus Drip *");

  await editor.page.keyboard.down("Shift");
  await editor.drag(knob("gate_threshold"), 0, 80);
  await editor.page.keyboard.up("Shift");
  await editor.assertValues({ gate_threshold: -24 });
  await editor.click(knob("gate_threshold"), { clickCount: 2 });
  await editor.assertValues({ gate_threshold: -40 });

  for (const threshold of [-24, -30, -60]) {
    await undo(editor);
    await editor.assertValues({ gate_threshold: threshold });
  }
  await editor.click(knob("gate_threshold"));
  await editor.click(titled("Redo"));
  await editor.assertValues({ gate_threshold: -30 });
});

test("undo keeps the last fifty changes", async (t) => {
  const editor = await openEditor(t);
  await editor.run(() => {
    for (let percent = 1; percent <= 51; percent++) attached.app.change((p) => (p.dose = percent / 100));
    for (let step = 0; step < 60; step++) attached.app.undo();
  });
  await editor.assertValues({ g_dose: 1 });
});

test("a burst of wheel steps is one gesture and one undo entry, and the keys step a focused knob", async (t) => {
  const editor = await openEditor(t);
  await editor.automate({ comp_mix: 50 });
  await editor.open("COMP");
  await editor.heard();
  await editor.wheel(knob("comp_mix"), 1);
  await editor.wheel(knob("comp_mix"), 1);
  await editor.wheel(knob("comp_mix"), 0, { deltaX: 100, shiftKey: true });
  assert.equal(await editor.text(".exact"), "53,80 %");
  await editor.wait(1000);
  assert.equal(await editor.page.locator(".exact").count(), 0);
  assert.equal(lane(await editor.heard(), "comp_mix"), "begin v v v end");
  await undo(editor);

  await editor.page.focus(knob("comp_mix"));
  for (const [key, mix] of [
    ["ArrowUp", 51],
    ["Shift+ArrowLeft", 50.8],
    ["Home", 0],
    ["ArrowDown", 0],
    ["Enter", 100],
  ]) {
    await editor.press(key);
    await editor.assertValues({ comp_mix: mix });
  }

  await editor.click(".modes button >> nth=0");
  await editor.heard();
  await editor.drag(knob("comp_knee"), 0, 50);
  await editor.wheel(knob("comp_knee"), 1);
  assert.deepEqual(await editor.heard(), [], "Classic has no knee");
  await editor.wheel("[data-screen=curve]", -1);
  await editor.assertValues({ comp_thresh: -25 });
});

test("A/B starts B as a copy and restores A exactly; a preset leaves input, mix and output alone", async (t) => {
  const editor = await openEditor(t);
  await editor.automate({ g_in: 6, g_mix: 40, g_dose: 80 });
  const slotA = await editor.values();
  await editor.click(titled("Compare A/B"));
  assert.deepEqual(await editor.values(), slotA);
  await editor.click(titled("Previous preset"));
  assert.equal(await editor.text(".current"), "No.06 NightEngine");
  await editor.assertValues({ g_in: 6, g_mix: 40, g_dose: 50, dly_on: true });
  await editor.click(titled("Compare A/B"));
  assert.deepEqual(await editor.values(), slotA);
});

test("a macro is its module's knob and switches that module on; the strip and the power switch bypass", async (t) => {
  const editor = await openEditor(t);
  await editor.automate({ dly_mix: 0 });
  await editor.heard();
  await editor.drag(`.macros ${knob("dly_mix")}`, 0, 60);
  assert.equal(lane(await editor.heard(), "dly_mix"), "begin v v end");
  await editor.assertValues({ dly_mix: 30, dly_on: true });
  assert.equal(await editor.page.getAttribute(knob("dly_mix"), "title"), "ECHO → DELAY · Mix: 30%");

  await editor.click('[data-tab="DELAY"] .led');
  await editor.click(titled("Power"));
  await editor.assertValues({ dly_on: false, g_power: false });
  await editor.assertShows(["BYPASS", "EMBLEM · FLOW 4%", "POLYGONS 1088 · STILL"]);
  await undo(editor);
  await editor.assertValues({ dly_on: true, g_power: false });
});

test("a synced time steps through the divisions without a gesture, and a free one has its own parameter", async (t) => {
  const editor = await openEditor(t);
  await editor.open("DELAY");
  await editor.heard();
  await editor.drag(knob("dly_div"), 0, 31);
  assert.deepEqual(await editor.heard(), [
    ["dly_div", 7],
    ["dly_div", 8],
  ]);
  await editor.click(option("TIME", "MS"));
  await editor.drag(knob("dly_time"), 0, 200);
  await editor.assertValues({ dly_sync: false, dly_time: 5000, dly_div: 8 });

  await editor.open("MOD");
  await editor.click(option("TIME", "BPM"));
  await editor.drag(knob("mod_div"), 0, -67);
  await editor.assertShows(["Division 1/4", "RATE 2,00 Hz"]);
  await editor.click(knob("mod_div"), { clickCount: 2 });
  await editor.assertValues({ mod_div: 9 });
});

for (const [size, zoom] of [
  ["100%", 1],
  ["125%", 1.25],
])
  test(`the EQ's nodes follow the pointer at ${size}`, async (t) => {
    const editor = await openEditor(t, { project: { uiText: JSON.stringify({ size: zoom }) } });
    await editor.open("EQ");
    const node = async (number) => {
      const { x, y } = (await editor.labels()).find(({ text }) => text === number);
      return { x: x * zoom, y: y * zoom };
    };
    const decadePx = (768 / 3) * zoom;

    await editor.drag(SCREEN, decadePx, 38 * zoom, await node("3"));
    await editor.assertValues({ eq_mid_freq: 4200 }, 5);
    await editor.assertValues({ eq_mid_gain: 3 });
    await editor.assertShows(["4.2 kHz · +3.0 dB · Q 1.00"]);
    await editor.wheel(SCREEN, 1);
    await editor.assertValues({ eq_mid_q: (8 / 0.3) ** 0.04 });
    await editor.click(SCREEN, { position: await node("3"), clickCount: 2 });
    await editor.assertValues({ eq_mid_freq: 1000, eq_mid_gain: -1.2, eq_mid_q: 1 });

    await editor.drag(SCREEN, decadePx, 100 * zoom, await node("1"));
    await editor.assertValues({ eq_lowcut: 400, eq_lowcut_res: 12, eq_low_gain: -1 });
    await editor.assertShows(["BAND 1 OF 5", "HIGH-PASS · 24 dB/OCT"]);
  });

test("dragging the pump's display shifts its curve by up to half a cycle", async (t) => {
  const editor = await openEditor(t);
  await editor.open("GATE", "SIDECHAIN");
  await editor.drag(SCREEN, 192, 0);
  await editor.assertShows(["OFFSET +25 %"]);
  await editor.drag(SCREEN, 400, 0);
  await editor.click('.shapes button:has-text("Spike")');
  await editor.assertValues({ sc_offset: 50, sc_shape: 11 });
  await editor.click('button:text-is("RESET")');
  await editor.assertValues({ sc_offset: 0 });
});

test("the piano makes a custom scale that keeps its last note, and bypasses with the right button", async (t) => {
  const editor = await openEditor(t);
  const play = (name, button) =>
    editor.click(`.piano-key[title^="${name}"] >> nth=0`, {
      button,
      position: { x: 10, y: name.includes("#") ? 20 : 90 },
    });
  const notesOn = async (prefix) => {
    const values = await editor.values();
    return [...Array(12).keys()].filter((note) => values[prefix + note]);
  };
  await editor.open("TUNE", "PIANO");
  await editor.click(".key .note");
  await editor.click(option("NOTE", "C"));
  await editor.click(option("SCALE", "Pent. Major"));
  await play("D3");
  assert.deepEqual(await notesOn("tune_note_"), [0, 4, 7, 9]);
  await editor.assertValues({ tune_key: 0, tune_scale: 13 });

  await play("E3", "right");
  assert.deepEqual(await notesOn("tune_byp_"), [4]);
  for (const name of ["E3", "G3", "A3", "C3"]) await play(name);
  assert.deepEqual([await notesOn("tune_note_"), await notesOn("tune_byp_")], [[0], []]);
});

test("DETECT takes the plug-in's key, or asks for singing and leaves the key alone", async (t) => {
  const editor = await openEditor(t);
  await editor.open("TUNE");
  await editor.click(".detect");
  assert.equal(await editor.text(".detect"), "SING FOR A FEW SECONDS");
  await editor.assertValues({ tune_key: 1, tune_scale: 1 });
  await editor.wait(2300);
  assert.equal(await editor.text(".detect"), "DETECT");
  await editor.answer("tarnovelaTuneKey", { ok: true, key: 9, minor: true });
  await editor.click(".detect");
  await editor.assertValues({ tune_key: 9, tune_scale: 2 });
});

test("listening to the de-esser's band ends with its tab", async (t) => {
  const editor = await openEditor(t);
  await editor.open("DE-ESS");
  await editor.click(option("MONITOR", "BAND"));
  await editor.wait(600);
  await editor.assertShows(["LISTENING TO BAND"]);
  await editor.open("EQ");
  await editor.wait(250);
  assert.deepEqual(
    (await editor.heard(/Listen/)).map(([, on]) => on),
    [true, false],
  );
});

test("at 125% the wheel reaches the settings and the last key of the strip", async (t) => {
  const editor = await openEditor(t, { project: { uiText: '{"size":1.25}' } });
  const scrollTo = async (selector, right, down) => {
    await editor.page.mouse.move(300, 30);
    const inWindow = ({ x, y, width, height }) => x + width <= 1000 && y >= 0 && y + height <= 650;
    for (let tries = 0; !inWindow(await editor.page.locator(selector).boundingBox()); tries++) {
      assert.ok(tries < 500, `${selector} stays out of reach`);
      await editor.page.mouse.wheel(right, down);
    }
  };
  await scrollTo(titled("Settings"), 100, 0);
  await scrollTo('[data-tab="LIMIT"]', 100, 100);
});
