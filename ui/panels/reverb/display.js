/** The natural logarithm of the 60 dB by which a tail falls in its decay time. */
const DECAY_NEPERS = 6.9;
const REFLECTION_COUNT = 180;

/** @param {Plot} plot @param {Scene} scene */
function drawReverbTail(plot, { p, seconds, animated }) {
  const { decay, preDelay, damping, mix } = valuesOf(REVERB, p);
  const windowSeconds = Math.ceil(2 * (preDelay / 1000 + 1.15 * decay)) / 2;
  const timeText = (/** @type {number} */ t) => `${point(t, t < 10 ? 1 : 0)} s`;
  plot.graticule(8, 4);
  plot.ruler(evenMarks(["0", timeText(windowSeconds / 2), timeText(windowSeconds)]));

  const start = preDelay / 1000 / windowSeconds;
  const envelope = (/** @type {number} */ u) => Math.exp((-DECAY_NEPERS * (u - start) * windowSeconds) / decay);
  const reach = lerp(0.32, 0.48, Math.sqrt(mix / 100));
  // The reflections are drawn on a compressed scale, so that the quiet end of the tail stays in sight.
  const reflections = (/** @type {number} */ compression) =>
    times(REFLECTION_COUNT, (i) => {
      const u = lerp(start, 1, i / REFLECTION_COUNT);
      const shimmer = (/** @type {number} */ seed) => lerp(0.55, 1, Math.sin(9 * scatter(seed) + seconds) ** 2);
      const height = reach * envelope(u) ** compression;
      return [u, 0.5 - height * shimmer(i), 0.5 + height * shimmer(-i)];
    });
  plot.bars(reflections(0.3), { color: LIGHT.blue, alpha: 0.5, width: 1.5 });
  plot.bars(reflections(lerp(0.4, 1.5, damping / 100)), { color: LIGHT.cyan, alpha: 0.6, width: 1.5 });

  for (const side of [1, -1]) {
    const along = times(97, (i) => lerp(start, 1, (i / 96) ** 2));
    plot.glow([[start, 0.5], ...along.map((u) => /** @type {Point} */ ([u, 0.5 + side * reach * envelope(u)]))]);
  }
  plot.upright(0, { color: LIGHT.white, alpha: 0.8, width: 2 }, 0.02, 0.98);
  if (animated) plot.upright(wrap(seconds / windowSeconds), { color: LIGHT.cyan, alpha: 0.3 });
}

/** A room that grows with the size, with a sound spreading over its floor. @param {Plot} plot @param {Scene} scene */
function drawRoom(plot, { p, seconds }) {
  const size = REVERB.size.position(p);
  const [halfPx, tallPx] = [lerp(26, 54, size), lerp(36, 84, size)];
  /** @param {number} x @param {number} z both −1..1 across the floor @param {number} y 0..1 up @returns {Point} */
  const place = (x, z, y = 0) => [
    0.5 + (0.866 * halfPx * (x - z)) / plot.width,
    0.5 + (0.5 * halfPx * (x + z) + tallPx * (y - 0.5)) / plot.height,
  ];
  const corners = [
    [-1, -1],
    [1, -1],
    [1, 1],
    [-1, 1],
    [-1, -1],
  ];
  const outline = (/** @type {number} */ y) => corners.map(([x, z]) => place(x, z, y));
  plot.polygon(outline(0), LIGHT.blue, 0.16);
  for (const [x, z] of corners.slice(1)) plot.trace([place(x, z), place(x, z, 1)], { color: LIGHT.blue, alpha: 0.6 });
  plot.trace(outline(1), { color: LIGHT.blue, alpha: 0.6 });
  plot.glow(outline(0));
  for (let ring = 0; ring < 3; ring++) {
    const radius = wrap(0.4 * seconds + (ring + 0.5) / 3);
    const circle = times(33, (i) => place(radius * Math.cos((TURN * i) / 32), radius * Math.sin((TURN * i) / 32)));
    plot.trace(circle, { color: LIGHT.cyan, alpha: 1 - radius, width: 1.25 });
  }
  plot.spark(place(0, 0), LIGHT.cyan);
}

/** @param {Plot} screen @param {Scene} scene */
function drawReverb(screen, scene) {
  const [tail, room] = screen.inset(RULER_ONLY).split(192, 24);
  drawReverbTail(tail, scene);
  drawRoom(room, scene);
}
