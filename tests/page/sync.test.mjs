// How the page and the plug-in keep in step, and what a project keeps.
import assert from "node:assert/strict";
import { test } from "node:test";
import { MODULES, fixture } from "./support/built-page.mjs";
import { assertNear, knob, openEditor, option, titled } from "./support/editor.mjs";

/** Every parameter at the share of its range that `shareOf` gives for its index. */
function valuesAt(shareOf) {
  const valueAt = ({ kind, properties: { start, end, choices } }, share) => {
    if (kind === "slider") return Math.fround(start + share * (end - start));
    return kind === "toggle" ? share > 0.5 : Math.round(share * (choices.length - 1));
  };
  return Object.fromEntries(fixture.parameters.map((each, index) => [each.id, valueAt(each, shareOf(index))]));
}

const SCATTERED = valuesAt((index) => (index * 0.618) % 1);
const LOWEST = valuesAt(() => 0);
const HIGHEST = valuesAt(() => 1);

function assertSameValues(actual, expected) {
  for (const [id, value] of Object.entries(expected))
    assertNear(actual[id], value, 2e-5 * (HIGHEST[id] - LOWEST[id]), id);
}

test("each of the 145 parameters has one binding, of its kind and with its range", async (t) => {
  const editor = await openEditor(t);
  const declared = await editor.run(() =>
    attached.bindings.map(({ id, kind, row, names }) => [
      id,
      kind,
      row?.range.min ?? 0,
      row?.range.max ?? (names?.length ?? 2) - 1,
    ]),
  );
  const real = fixture.parameters.map(({ id, kind }) => [
    id,
    kind.replace("comboBox", "choice"),
    +LOWEST[id],
    +HIGHEST[id],
  ]);
  const rounded = (rows) => rows.map(([id, kind, ...ends]) => [id, kind, ...ends.map(Math.fround)]).sort();
  assert.equal(real.length, 145);
  assert.deepEqual(rounded(declared), rounded(real));
});

test("every value that the host sets comes back unchanged from the page's sound, and is not echoed", async (t) => {
  const editor = await openEditor(t);
  for (const values of [LOWEST, HIGHEST, SCATTERED]) {
    await editor.heard();
    await editor.automate(values);
    assert.deepEqual(await editor.heard(), []);
    await editor.run(() => TarnovelaBridge.push(attached.app.state.p, true));
    const sent = await editor.heard();
    assert.equal(sent.length, 145);
    assertSameValues(Object.fromEntries(sent), values);
  }
  assert.equal(await editor.text(".current"), "No.01 Chorus Drip", "automation is no edit");
  assert.equal(await editor.page.getAttribute(titled("Undo"), "aria-disabled"), "true");
});

test("a new instance takes the first factory preset", async (t) => {
  const editor = await openEditor(t);
  assert.equal((await editor.heard()).length, 145);
  await editor.assertValues({
    double_on: true,
    double_amount: 100,
    dly_on: false,
    tune_key: 1,
    rev_mode: 1,
    g_dose: 50,
  });
});

test("a saved project reopens with its preset, slots and settings, and no parameter moves", async (t) => {
  const first = await openEditor(t);
  await first.click(titled("Next preset"));
  const slotA = await first.values();
  await first.click(titled("Compare A/B"));
  await first.automate({ ...SCATTERED, g_power: true });
  await first.click(titled("Settings"));
  await first.click(option("Oversampling", "4x"));
  const project = await first.project();
  project.values.g_dose = 87.5;

  const second = await openEditor(t, { project });
  const saved = await second.project();
  assert.deepEqual(await second.heard(), []);
  assert.equal(await second.text(".current"), "No.02 Heavy *");
  assert.equal(await second.text(knob("g_dose")), "DOSE 88%", "the host moved the dose while the editor was closed");
  assert.deepEqual(saved.mark, { ...project.mark, dose: 0.875 });
  assert.equal(JSON.parse(saved.uiText).os, "4x");

  await second.click(titled("Compare A/B"));
  assertSameValues(await second.values(), slotA);
  await second.click(titled("Compare A/B"));
  assertSameValues(await second.values(), project.values);
});

test("the host's values wait while a knob is dragged, and its last word is not lost", async (t) => {
  const editor = await openEditor(t);
  const release = await editor.hold(knob("g_dose"), 0, 40);
  await editor.automate({ g_dose: 10, g_mix: 30 });
  assert.equal(await editor.text(knob("g_dose")), "DOSE 70%");
  assert.equal(await editor.text(knob("g_mix")), "MIX 30%");
  await release();
  await editor.wait(300);
  assert.equal(await editor.text(knob("g_dose")), "DOSE 10%");
});

test("the interface state is written once, after 600 ms of quiet", async (t) => {
  const editor = await openEditor(t);
  await editor.wait(700);
  await editor.heard();
  await editor.click(titled("Settings"));
  await editor.click(option("Interface size", "90%"));
  await editor.wait(450);
  assert.deepEqual(await editor.heard(/UiSet/), []);
  await editor.wait(1500);
  assert.deepEqual(
    (await editor.heard(/UiSet/)).map(([, text]) => JSON.parse(text).size),
    [0.9],
  );
});

const BROKEN_SOUNDS = [
  { mods: {} },
  { doseV: 2, dose: 7, io: [], key: { note: "H", scale: "constructor" }, m: "x", mods: { EQ: 3, MOD: null } },
  ...[-3, 1e300, 1.5, "0.5", null, [], { toString: 1 }].map((bad) => {
    const [list, named] = [
      Array(20).fill(bad),
      (names) => Object.fromEntries(names.split(" ").map((name) => [name, bad])),
    ];
    const x = {
      ...named("depth rate trig shape offset mode voice midi midiOct thr rel type sync div ens notches ms stereo"),
      ...named("comp_thresh comp_ratio comp_time comp_attack comp_release comp_knee comp_makeup comp_mode"),
      v: list,
      sub: list,
      notes: list,
      byp: list,
      k: named("flex mix tracking ref manual fb spread lowcut tone"),
    };
    const mods = Object.fromEntries(MODULES.map((id) => [id, { on: true, v: list, x }]));
    return { doseV: 2, dose: bad, key: named("note scale"), mods };
  }),
];

test("whatever a preset holds, the page keeps drawing and sends only legal values", async (t) => {
  const presets = BROKEN_SOUNDS.map((p, i) => ({ name: { toString: i }, file: `${i}.tarnovela`, p }));
  const editor = await openEditor(t, { project: { presets: [null, 5, ...presets] } });
  for (const _ of presets) {
    await editor.click(titled("Previous preset"));
    for (const tab of [...MODULES, "HOME"]) {
      await editor.run((tab) => attached.app.openTab(tab), tab);
      assert.doesNotMatch(await editor.text(".page"), /NaN|undefined|Infinity|object/, tab);
    }
  }
  for (const [id, value] of await editor.heard()) {
    assert.equal(typeof value, typeof LOWEST[id], id);
    assert.ok(Math.fround(value) >= LOWEST[id] && Math.fround(value) <= HIGHEST[id], `${id} was sent ${value}`);
  }
});

const BASE_MACROS = { tune: 0.65, tone: 0.6, space: 0.4, air: 0.55 };

test("a damaged interface state or mark leaves the defaults, and an old slot loads at the neutral dose", async (t) => {
  const oldSlot = { dose: 0.9, mods: { DRIVE: { v: [0.8, 0.5, 1, 0.3] } } };
  for (const [uiText, mark, title, slotB, macrosFromMark = {}] of [
    ["{not json", "text", "No.01 Chorus Drip", { g_dose: 20 }],
    [
      JSON.stringify({ slot: "C", slots: { B: 4 }, size: 40, anim: "no" }),
      { idx: 2, name: "Renamed", m: null },
      "No.01 Chorus Drip *",
      { g_dose: 20 },
    ],
    [
      JSON.stringify({ slots: { B: oldSlot } }),
      { idx: 2, name: "Lumo", m: { air: "x", tone: 7, space: null, tune: 0.3 } },
      "No.03 Lumo",
      { g_dose: 50, drive_amount: 80 },
      { tune: 0.3, tone: 1 },
    ],
  ]) {
    const editor = await openEditor(t, {
      project: { synced: true, uiText, mark, values: { ...SCATTERED, g_dose: 20 } },
    });
    assert.equal(await editor.text(".current"), title);
    await editor.click(titled("Compare A/B"));
    await editor.assertValues(slotB);
    const { slot, slots, size, anim } = JSON.parse((await editor.project()).uiText);
    assert.deepEqual([slot, size, anim, slots.B.mods.DRIVE.v.length, slots.B.m.air], ["B", 1, true, 3, 0.55]);
    assert.deepEqual(slots.A.m, { ...BASE_MACROS, ...macrosFromMark }, "the macros kept in the mark");
  }
});

test("the loading screen shows for the first editor of an instance, unless animations are off", async (t) => {
  const isLoading = async ({ page }) => (await page.locator(".loading").count()) === 1;
  const first = await openEditor(t, { project: { introShown: false } });
  await first.wait(1300);
  assert.ok(await isLoading(first));
  while (await isLoading(first)) await first.wait(500);
  assert.ok((await first.run(() => performance.now())) > 1800);

  assert.ok(!(await isLoading(await openEditor(t))));
  assert.ok(!(await isLoading(await openEditor(t, { project: { introShown: false, uiText: '{"anim":false}' } }))));
});
