// What the panels show of the parameters and of the plug-in's events.
import assert from "node:assert/strict";
import { test } from "node:test";
import { MODULES, fixture } from "./support/built-page.mjs";
import { openEditor } from "./support/editor.mjs";

/** The module and its sub-view, the host's values, and texts that must then be on show. */
// prettier-ignore
const VALUE_TEXTS = [
  ["GATE DETECTOR", { gate_threshold: -40, gate_on: false }, ["THRESHOLD -40.0 dB", "BYPASS", "No macro · manual only"]],
  ["GATE SIDECHAIN", { sc_depth: 35, sc_rate: 3, sc_shape: 8, sc_offset: -12 },
    ["DEPTH 35%", "1/1 · 120 BPM", "SHAPE Stutter ×4", "OFFSET -12 %"]],
  ["TUNE MAIN", { tune_mode: 0, tune_amount: 61, tune_retune: 4.5, tune_humanize: 33, tune_formant: -2, tune_flex: 20, tune_mix: 80 },
    ["Amount 61 %", "Retune 4,5 ms", "Humanize 33 %", "Formant −2,0 st", "Flex ±20 ct", "Mix 80 %", "STUDIO 49 ms"]],
  ["TUNE MAIN", { tune_mode: 1, tune_retune: 0, tune_flex: 0 }, ["Retune HARD", "Formant STUDIO ONLY", "Flex OFF", "LIVE 3 ms"]],
  ["TUNE PIANO", { tune_key: 9, tune_scale: 3, tune_ref: 432, tune_tracking: 70 },
    ["PIANO · A HARM. MINOR", "Ref A4 432,0 Hz", "A = 432 Hz", "Tracking 70 %"]],
  ["FORMANT", { formant_shift: 3, formant_mix: 60 }, ["Formant +3,0 st", "Mix 60%", "SMALLER", "LAT 21,3 ms"]],
  ["EQ", { eq_lowcut: 120, eq_low_gain: -3, eq_mid_gain: 4, eq_mid_freq: 2500, eq_high_gain: 0, eq_air_gain: 6, eq_mid_q: 2 },
    ["Low cut 120 Hz", "Low -3.0 dB", "Mid +4.0 dB", "Mid freq 2.5 kHz", "High 0.0 dB", "Air +6.0 dB", "Q 2.00"]],
  ["COMP", { comp_ratio: 100, comp_attack: 2, comp_release: 1500, comp_makeup: 0, comp_knee: 6, comp_sc_hpf: 150 },
    ["Ratio ∞:1", "Attack 2,0 ms", "Release 1,50 s", "Makeup +0,0 dB", "Knee 6,0 dB", "SC HPF 150 Hz"]],
  ["COMP", { comp_mode: 0, comp_ratio: 12, comp_time: 250, comp_autogain: true },
    ["Ratio 12:1", "Atk / Rel 250 ms", "Makeup AUTO", "RMS · HARD KNEE"]],
  ["DE-ESS MAIN", { deess_mode: 0, deess_freq: 6500, deess_range: 7, deess_width: 0 },
    ["Frequency 6,5 kHz", "Reduction 7,0 dB", "Width 0% · 0,5 oct"]],
  ["DE-ESS MAIN", { deess_mode: 2 }, ["Frequency DETECTS 6,5 kHz", "Width BELL ONLY", "MODE FULL"]],
  ["DE-ESS ADVANCED", { deess_thresh: -12, deess_release: 45 }, ["Threshold -12,0 dB", "Release 45 ms"]],
  ["DRIVE", { drive_on: true, drive_amount: 4, drive_tone: 0 },
    ["CLEAN", "COMP 0,0 dB", "Tone NEUTRAL", "BAND 80 Hz – 20 kHz", "LATENCY 6 m · 0,13 ms"]],
  ["DRIVE", { drive_amount: 90, drive_tone: -100 }, ["AGGRESSIVE · ODD", "Tone DARK 100 %", "BAND 80 Hz – 2,5 kHz"]],
  ["DOUBLE", { double_amount: 50, double_width: 0, double_tight: 25 },
    ["Intensity 50% · -6 dB", "Width CENTER", "Tightness LOOSE · 18/26 ms", "DETUNE −7,0/+8,8 ct", "CORR +1,00"]],
  ["MOD MAIN", { mod_chorus_mode: 0, mod_rate: 2, mod_depth: 80, mod_manual: 100, mod_feedback: -30 },
    ["Rate 2,00 Hz", "Depth 80% · 20,0 ct", "Delay 14,0 ms", "Feedback −30 % (×½)", "VOX·DOUBLE"]],
  ["MOD MAIN", { mod_rate: 0.05 }, ["Depth 80% · 2,2 ct"]],
  ["MOD MAIN", { mod_type: 1, mod_mix: 100 }, ["Delay 10,00 ms", "Feedback −30 % → −75 %", "JET·COMB"]],
  ["MOD MAIN", { mod_type: 2, mod_manual: 0, mod_notches: 4 }, ["Depth ±2,4 oct", "Center 150 Hz", "NOTCH·x5"]],
  ["MOD CHARACTER", { mod_spread: 50, mod_lowcut: 200, mod_tone: 100 }, ["Stereo 50 % · 90°", "Low Cut 200 Hz", "Tone 2,0 kHz"]],
  ["DELAY MAIN", { dly_div: 11, dly_fb: 110, dly_hicut: 8000, dly_mode: 1 },
    ["Time 1/2D", "Feedback 110%", "Hi-cut 8.0 kHz", "1/2D · 1.50 s", "MODE B&F", "0 3/2 3/1"]],
  ["DELAY TAPE", { dly_lowcut: 300, dly_drive: 6, dly_wow: 1, dly_flutter: 2, dly_age: 3, dly_duck: 4 },
    ["Low-cut 300 Hz", "Drive +6.0 dB", "Wow 1%", "Flutter 2%", "Age 3%", "Ducking 4%"]],
  ["REVERB MAIN", { rev_size: 70, rev_decay: 3, rev_predelay: 5, rev_damp: 9 },
    ["CATHEDRAL", "RT60 3.0 s", "Pre-delay 5.0 ms", "Damping 9%", "0 1.8 s 3.5 s"]],
  ["REVERB CHARACTER", { rev_tone: 1, rev_shape: -2, rev_scatter: 3, rev_chaos: 4, rev_width: 5, rev_drip: 6 },
    ["Tone 1%", "Shape -2.00", "Scatter 3%", "Chaos 4%", "Width 5%", "Drip 6%"]],
  ["LIMIT", { limiter_ceiling: -3, limiter_release: 120, limiter_input: 4 }, ["CEILING -3.0 dB", "REL 120 ms", "GAIN +4.0 dB"]],
];

test("each panel words its parameters' values", async (t) => {
  const editor = await openEditor(t);
  for (const [view, values, texts] of VALUE_TEXTS) {
    await editor.open(...view.split(" "));
    await editor.automate(values);
    await editor.assertShows(texts);
  }
});

/** The module and its sub-view, its event, what to change in a recorded payload, and texts that must follow. */
// prettier-ignore
const EVENT_TEXTS = [
  ["GATE DETECTOR", "Gate", { op: 0 }, ["CLOSED"]],
  ["GATE SIDECHAIN", "Gate", {}, ["1/4 · 128 BPM"]],
  ["TUNE MAIN", "Tune", { f: [[57.3, 57.1, 57, 0, 1]] }, ["WAITING FOR VOICE", "LISTENING"]],
  ["TUNE MAIN", "Tune", { f: [[70.3, 70.05, 70, 1, 1]], lat: 5.2 }, ["CORRECTING", "A#4", "+5 ct", "C#5", "LIVE 5 ms"]],
  ["FORMANT", "Formant", { ei: [] }, ["NO VOICE"]],
  ["FORMANT", "Formant", { fi: [640], o: [-100, -100], l: 2048 }, ["F1 640 Hz", "OUT −∞ dB", "LAT 42,7 ms"]],
  ["COMP", "Comp", { g: -7.5, i: [-3, -9] }, ["GR -7,5 dB", "IN -3,0 dB"]],
  ["DE-ESS ADVANCED", "DeEss", { g: -4, r: -2.5 }, ["GR -4,0 dB", "LEVEL -2,5 dB"]],
  ["DRIVE", "Drive", { w: 0.015, l: 12 }, ["1,50 ms/div", "LATENCY 12 m · 0,25 ms"]],
  ["DOUBLE", "Double", { on: 1, a: [11, 23], c: [-3, 4], corr: -0.2 }, ["DLY 11/23 ms", "DETUNE −3,0/+4,0 ct", "CORR −0,20"]],
  ["DOUBLE", "Double", { on: 0, a: [11, 23] }, ["DLY 13/18 ms"]],
  ["DELAY MAIN", "Info", { fs: 48000, bpm: 90 }, ["1/8D · 500 ms", "90.0 BPM"]],
  ["LIMIT", "Limiter", { h: [[1.4, 0.7, 0.5]], g: -1, tp: -0.4 }, ["GR −6.0 dB", "TP≈ −0.4 dB"]],
  ["LIMIT", "Limiter", { h: Array(5).fill([0.5, 0.5, 1]), g: -1, tp: -9 }, ["GR −1.0 dB", "TP≈ −0.4 dB"]],
];

test("each panel shows what its event reports", async (t) => {
  const editor = await openEditor(t);
  const voiced = fixture.ticks.find((tick) => tick.tarnovelaFormant.f0 > 0);
  for (const [view, name, changes, texts] of EVENT_TEXTS) {
    await editor.open(...view.split(" "));
    await editor.emit(`tarnovela${name}`, { ...voiced[`tarnovela${name}`], ...changes });
    await editor.wait(80);
    await editor.assertShows(texts);
  }
});

test("the home screen's meters hold a peak between ticks and let it fall at 20 dB a second", async (t) => {
  const editor = await openEditor(t, { project: { uiText: '{"anim":false}' } });
  const peaks = await editor.page.evaluateHandle(() => {
    const seen = new Set();
    attached.app.onRender(() => seen.add(document.querySelector(".statistics .value").textContent));
    for (const peakDb of [-6, -50]) plugin.emit("tarnovelaMeters", { i: [0, 0], o: [peakDb, -20], g: 0, w: 0, s: [] });
    return seen;
  });
  await editor.wait(1200);
  const seen = await peaks.evaluate((texts) => [...texts].filter((text) => text !== "-inf"));
  assert.deepEqual(seen.slice(0, 3), ["-6.0 dB", "-7.6 dB", "-9.2 dB"]);
  await editor.assertShows(["PEAK -inf"]);
});

/** Words that are cut off, leave their card or run into other words. */
function findCrampedTexts() {
  const walker = document.createTreeWalker(document.querySelector(".page"), NodeFilter.SHOW_TEXT);
  const words = [];
  while (walker.nextNode()) {
    const range = new Range();
    range.selectNodeContents(walker.currentNode);
    const { left, right, top, bottom, width } = range.getBoundingClientRect();
    const home = walker.currentNode.parentElement.closest("button, h2, .readout, .meter, .card, .screen, .page");
    const name = walker.currentNode.data.trim();
    if (width > 0) words.push({ name, left, right, middle: (top + bottom) / 2, home: home.getBoundingClientRect() });
  }
  const touch = (a, b) => a !== b && a.left < b.right - 1 && b.left < a.right - 1 && Math.abs(a.middle - b.middle) < 8;
  const spills = ({ left, right, middle, home }) =>
    left < home.left - 1 || right > home.right + 1 || middle > home.bottom;
  return words.filter((word) => spills(word) || words.some((other) => touch(word, other))).map(({ name }) => name);
}

for (const [source, standAlone] of [
  ["recorded events", false],
  ["its simulation", true],
])
  test(`every view draws ${source} without a fault, and none of its words is cramped`, async (t) => {
    const editor = await openEditor(t, { standAlone });
    while (await editor.page.locator(".loading").count()) await editor.wait(500);
    await editor.run(() => {
      window.plugin?.play();
      attached.app.change((p) => Object.values(p.mods).forEach((module) => (module.on = true)));
    });
    const pictures = () =>
      editor.page.evaluate(() => [...document.querySelectorAll("canvas")].map((each) => each.toDataURL()).join());
    const check = async (view) => {
      assert.deepEqual(await editor.page.evaluate(findCrampedTexts), [], view);
      const before = await pictures();
      await editor.wait(700);
      assert.equal((await pictures()) !== before, view !== "EQ", `whether ${view} moves`);
    };

    await editor.wait(1000);
    await check("HOME");
    for (const module of MODULES) {
      await editor.open(module);
      await check(module);
      if ((await editor.page.locator(".tabs").count()) === 0) continue;
      await editor.click(".tabs button >> nth=1");
      await check(`${module}, second view`);
    }
  });
