// Real speech through the built plug-in, with the values that the page sends for each factory preset.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { BUILD_DIR } from "./support/built-page.mjs";
import { openEditor, titled } from "./support/editor.mjs";

const SAMPLE_RATE = 48000;
const RECORDINGS = ["Front_Center", "Side_Left", "Rear_Right"].map((name) => `/usr/share/sounds/alsa/${name}.wav`);
const PRESET_COUNT = 6;
const CEILING_DB = -1;

const samplesOf = (wav, Type) => new Type(new Uint8Array(wav.subarray(wav.indexOf("data") + 8)).buffer);
const powerDb = (samples) => 10 * Math.log10(1e-9 + samples.reduce((sum, x) => sum + x * x, 0) / samples.length);

/** The recordings are 16-bit mono; the stereo file takes the first one's header, with its sizes changed. */
function writeStereoSpeech(path) {
  const wavs = RECORDINGS.map((recording) => readFileSync(recording));
  const mono = wavs.flatMap((wav) => [...samplesOf(wav, Int16Array)]);
  const data = Buffer.from(Int16Array.from(mono.flatMap((x) => [x, x])).buffer);
  const header = wavs[0].subarray(0, 44);
  header.writeUInt32LE(36 + data.length, 4);
  header.writeUInt16LE(2, 22);
  header.writeUInt32LE(4 * SAMPLE_RATE, 28);
  header.writeUInt16LE(4, 32);
  header.writeUInt32LE(data.length, 40);
  writeFileSync(path, Buffer.concat([header, data]));
  return mono.map((x) => x / 32768);
}

/** All in dB. The character is what tells two sounds apart at equal loudness. */
function measure(stereo, dry) {
  const blend = (sign, from, length) =>
    Array.from({ length }, (_, i) => ((stereo[2 * (from + i)] ?? 0) + sign * (stereo[2 * (from + i) + 1] ?? 0)) / 2);
  const [mid, side] = [blend(1, 0, dry.length), blend(-1, 0, dry.length)];
  const levelDb = powerDb(stereo.subarray(0, 2 * dry.length));
  return {
    peakDb: 20 * Math.log10(stereo.reduce((peak, x) => Math.max(peak, Math.abs(x)), 0)),
    gainDb: levelDb - powerDb(dry),
    character: {
      width: Math.max(-40, powerDb(side) - levelDb),
      tail: Math.max(-60, powerDb(blend(1, dry.length, SAMPLE_RATE)) - levelDb),
      brightness: powerDb(mid.slice(1).map((x, i) => x - mid[i])) - levelDb,
    },
  };
}

test("the factory presets are about equally loud, clearly different, and never clip", async (t) => {
  const folder = mkdtempSync(join(tmpdir(), "tarnovela-presets-"));
  t.after(() => rmSync(folder, { recursive: true }));
  const [input, output] = [join(folder, "in.wav"), join(folder, "out.wav")];
  const dry = writeStereoSpeech(input);
  const render = (values) => {
    const settings = Object.entries(values).flatMap(([id, value]) => ["--set", `${id}=${Number(value)}`]);
    execFileSync(join(BUILD_DIR, "tools/host/tarnovela_host"), ["render", input, output, ...settings], {
      stdio: "pipe",
    });
    return measure(samplesOf(readFileSync(output), Float32Array), dry);
  };

  const editor = await openEditor(t);
  const presets = [];
  while (presets.length < PRESET_COUNT) {
    const values = await editor.values();
    const pushed = render({ ...values, g_in: 6, g_dose: 100 });
    presets.push({ name: await editor.text(".current"), ...render(values), pushedPeakDb: pushed.peakDb });
    t.diagnostic(JSON.stringify(presets.at(-1), (_, x) => (typeof x === "number" ? +x.toFixed(1) : x)));
    await editor.click(titled("Next preset"));
  }

  for (const { name, pushedPeakDb, gainDb, character } of presets) {
    assert.ok(pushedPeakDb <= CEILING_DB + 0.01, `${name} peaks at ${pushedPeakDb} dB on a hot input at full dose`);
    assert.ok(Math.abs(gainDb) < 2, `${name} changes the level by ${gainDb} dB`);
    for (const other of presets.filter((each) => each.name > name)) {
      const differences = Object.keys(character).map((trait) => Math.abs(character[trait] - other.character[trait]));
      assert.ok(Math.max(...differences) > 4, `${name} and ${other.name} differ by only ${differences} dB`);
    }
  }
});
