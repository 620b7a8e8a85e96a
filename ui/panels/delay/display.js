/** The display is a whole number of these long. */
const ECHO_WINDOW_UNIT_MS = 2000;
const MOST_ECHOES = 48;
const FAINTEST_ECHO = 0.025;

/** @typedef {{ u: number, level: number, reversed: boolean, sides: number[] }} Echo `sides`: 1 is left, −1 right */

/** @param {Sound} p @param {number} spacing the echo time as a share of the display */
function echoesOf(p, spacing) {
  const { mix, feedback, wow, flutter, ducking } = valuesOf(DELAY, p);
  const [mode, pingPong] = [DELAY.mode.text(p), DELAY.stereo.text(p) === "PING-PONG"];
  /** @type {Echo[]} */
  const echoes = [];
  for (let repeat = 0; repeat < MOST_ECHOES; repeat++) {
    const wander = (0.1 * (2 * scatter(repeat) - 1) * (wow + flutter)) / 100;
    const ducked = 1 - 0.75 * (ducking / 100) * Math.exp(-repeat / 2);
    const level = lerp(0.3, 1, mix / 100) * Math.min(1, feedback / 100) ** repeat * ducked;
    const u = (repeat + 1 + wander) * spacing;
    if (level < FAINTEST_ECHO || u > 1) break;
    const second = repeat % 2 === 1;
    const reversed = mode === "REVERSE" || (mode === "B&F" && second);
    echoes.push({ u, level, reversed, sides: pingPong ? [second ? -1 : 1] : [1, -1] });
  }
  return echoes;
}

/** A stroke with a tail that dies away after it, or swells up to it when reversed.
 * @param {Plot} plot @param {Echo} echo @param {number} spacing @param {string} color */
function drawEcho(plot, { u, level, reversed, sides }, spacing, color) {
  const tail = (reversed ? -1 : 1) * Math.min(0.7 * spacing, 0.09);
  const heightAt = (/** @type {number} */ side, share = 1) => 0.5 + 0.48 * side * level * share;
  for (const side of sides) {
    const edge = sampleCurve(12, (along) => heightAt(side, (1 - along) ** 2.5));
    plot.polygon([[u, 0.5], ...edge.map(([along, v]) => /** @type {Point} */ ([u + along * tail, v]))], color, 0.28);
  }
  plot.glow(
    [
      [u, heightAt(sides[0])],
      [u, heightAt(sides[1] ?? 0)],
    ],
    color,
  );
}

/** @param {Plot} screen @param {Scene} scene */
function drawDelay(screen, scene) {
  const plot = screen.inset(AXES);
  const timeMs = echoTimeMs(scene);
  const units = Math.max(1, Math.ceil((4 * timeMs) / ECHO_WINDOW_UNIT_MS));
  const windowMs = units * ECHO_WINDOW_UNIT_MS;
  plot.graticule(8, 4);
  plot.ruler(evenMarks(["0", units % 2 ? `${units}/2` : `${units / 2}/1`, `${units}/1`]));
  plot.scale([
    [0.75, "L"],
    [0.25, "R"],
  ]);

  const spacing = timeMs / windowMs;
  const playhead = wrap((1000 * scene.seconds) / windowMs);
  drawEcho(plot, { u: 0, level: 1, reversed: false, sides: [1, -1] }, spacing, LIGHT.dim);
  plot.clipped(() => {
    for (const echo of echoesOf(scene.p, spacing)) {
      const sounding = playhead >= echo.u && playhead < echo.u + 0.08;
      drawEcho(plot, echo, spacing, sounding ? LIGHT.cyan : echo.reversed ? LIGHT.coral : LIGHT.blue);
    }
  });
  if (scene.animated) plot.upright(playhead, { color: LIGHT.cyan, alpha: 0.35 });
}
