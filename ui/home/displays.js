const GONIOMETER_SCALE_PX = 52;
const SPECTRUM_BARS = 32;

/** @param {number[]} samples */
const peakOf = (samples) => samples.reduce((peak, sample) => Math.max(peak, Math.abs(sample)), 0);

/** Two waves as tall as the input and the output meter. @param {Plot} screen @param {Levels} levels @param {number} seconds */
function drawHomeWaves(screen, levels, seconds) {
  const plot = screen.inset({ left: 16, right: 16, top: 4, bottom: 4 });
  const wave = (/** @type {number} */ level, /** @type {number} */ cycles) =>
    sampleCurve(133, (u) => 0.5 + 0.48 * level ** 2 * Math.sin(Math.PI * u) ** 0.7 * vowelWave(3.5 * u + cycles));
  plot.graticule(8, 4);
  plot.trace(wave(levels.i, 0.9 * seconds + 0.2), { color: LIGHT.cyan, alpha: 0.7, width: 1.25 });
  plot.glow(wave(levels.o, 0.9 * seconds));
}

/** Shows the stereo image: mono stands upright, opposite channels lie flat. */
class Goniometer {
  #gain = 1;

  /** @param {Plot} plot @param {number[]} samples left and right in turn */
  draw(plot, samples) {
    /** @param {number} x @param {number} y @returns {Point} */
    const place = (x, y) => [
      0.5 + (x * GONIOMETER_SCALE_PX) / plot.width,
      0.5 + (y * GONIOMETER_SCALE_PX) / plot.height,
    ];
    const corner = Math.SQRT1_2;
    plot.ring([0.5, 0.5], GONIOMETER_SCALE_PX, PEN.axis);
    plot.ring([0.5, 0.5], GONIOMETER_SCALE_PX / 2, PEN.grid);
    plot.trace(
      [place(-corner, -corner), place(corner, corner), null, place(-corner, corner), place(corner, -corner)],
      PEN.grid,
    );

    const peak = peakOf(samples);
    this.#gain = lerp(this.#gain, peak < 0.002 ? 1 : Math.min(20, 1 / peak), 0.25);
    if (peak < 0.0005) return;
    const scale = Math.SQRT1_2 * Math.min(1, 0.72 * this.#gain);
    const points = times(samples.length >> 1, (i) => {
      const [left, right] = [samples[2 * i], samples[2 * i + 1]];
      return place((left - right) * scale, (left + right) * scale);
    });
    plot.trace(points, { color: LIGHT.blue, alpha: 0.3, width: 4 });
    plot.trace(points, { color: LIGHT.cyan, alpha: 0.85, width: 0.8 });
  }
}

const SPECTRUM_INSETS = { left: 16, right: 16, bottom: 24 };
/** Where the ruler's "2k" stands, in percent of the bars' width. */
const SPECTRUM_2K_PERCENT = point(100 * (AUDIBLE_HZ.unreal(2000) - 0.05), 1);

/** An ornament that moves with the output level; it analyses nothing. Its ruler is in the markup.
 * @param {Plot} screen @param {Levels} levels @param {number} seconds */
function drawHomeSpectrum(screen, levels, seconds) {
  const plot = screen.inset(SPECTRUM_INSETS);
  const bars = times(SPECTRUM_BARS, (i) => {
    const u = (i + 0.5) / SPECTRUM_BARS;
    const outline = 0.25 + 0.75 * Math.exp(-7 * (u - 0.25) ** 2);
    const flicker = 0.75 + 0.25 * Math.sin(seconds * (4 + 5 * scatter(i)) + i);
    return [u, 0, Math.max(0.03, levels.o * outline * flicker)];
  });
  plot.bars(bars, { color: LIGHT.blue, alpha: 0.8, width: 4 });
  plot.bars(
    bars.map(([u, , top]) => [u, top - 0.03, top]),
    { color: LIGHT.white, alpha: 0.9, width: 4 },
  );
}
