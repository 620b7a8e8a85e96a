const DRIVE_SCOPE_REACH = 1.15;
/** The curve is lopsided, and reaches well below −1. */
const DRIVE_CURVE_REACH = 1.7;
const DRIVE_SCOPE_DIVISIONS = 10;
/** How fast the dot on the curve runs through the captured wave. */
const DRIVE_DOT_SWEEPS_PER_SECOND = 0.3;

/** @param {number} sample */
const driveHeight = (sample) => clamp(0.5 + sample / (2 * DRIVE_SCOPE_REACH));
/** @param {number} output */
const driveCurveHeight = (output) => 0.5 + output / (2 * DRIVE_CURVE_REACH);

/** @param {Plot} screen */
function drawDriveScope(screen) {
  const { inputWave, outputWave, windowSeconds } = driveFeed.track;
  const plot = screen.inset({ ...RULER_ONLY, right: 12 });
  const curve = (/** @type {number[]} */ wave) => sampleCurve(wave.length, (_, i) => driveHeight(wave[i]));
  plot.graticule(DRIVE_SCOPE_DIVISIONS, 6);
  plot.caption(`${comma((1000 * windowSeconds) / DRIVE_SCOPE_DIVISIONS, 2)} ms/div`, 0);
  plot.trace(curve(inputWave), { color: LIGHT.white, alpha: 0.45 });

  const output = curve(outputWave);
  plot.clipped(() => {
    // The after-images of a tube.
    for (const echo of [3, 2, 1]) {
      const shifted = plot.inset({ left: 4 * echo, right: -4 * echo, top: 2 * echo, bottom: -2 * echo });
      shifted.trace(output, { color: LIGHT.amber, alpha: 0.3 / echo, width: 1.25 });
    }
    plot.glow(output, LIGHT.amber);
  });
}

/** @param {Plot} screen @param {Scene} scene */
function drawDriveCurve(screen, { p, on, seconds }) {
  const plot = screen.inset({ ...RULER_ONLY, left: 12 });
  const transfer = driveTransfer(p);
  plot.graticule(4, 6);
  plot.caption("CURVE", 0);
  plot.trace(
    sampleCurve(2, (u) => driveCurveHeight(2 * u - 1)),
    { ...PEN.source, alpha: 0.35 },
  );
  plot.glow(sampleCurve(121, (u) => driveCurveHeight(transfer(2 * u - 1))));

  const { inputWave } = driveFeed.track;
  const sample = clamp(
    inputWave[Math.floor(wrap(seconds * DRIVE_DOT_SWEEPS_PER_SECOND) * inputWave.length)] ?? 0,
    -1,
    1,
  );
  if (on) plot.spark([(sample + 1) / 2, driveCurveHeight(transfer(sample))], LIGHT.amber);
}
