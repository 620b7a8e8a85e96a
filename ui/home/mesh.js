// The geometry of the emblem: two ribbons wound round a three-lobed knot, and a sphere.

/** @typedef {{ vertices: Vector[], faces: number[][] }} Mesh faces run anticlockwise as seen from outside */

/** @param {Vector} a @param {Vector} b @returns {Vector} */
const addScaled = (a, b, scale = 1) => [a[0] + scale * b[0], a[1] + scale * b[1], a[2] + scale * b[2]];
/** @param {Vector} a @param {Vector} b */
const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
/** @param {Vector} a @param {Vector} b @returns {Vector} */
const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
/** @param {Vector} a */
const normalised = (a) => addScaled([0, 0, 0], a, 1 / Math.sqrt(dot(a, a)));

const RIBBON_RINGS = 64;
/** A flat triangle that lies on the knot like a band on a rope: each corner's angle round it, and its distance. */
const RIBBON_SECTION = [
  [-1.15, 1],
  [0, 1.3],
  [1.15, 1],
];
const RIBBON_SIDES = RIBBON_SECTION.length;

/** @param {number} t @returns {Vector} */
const knotPoint = (t) => [
  0.25 * (Math.sin(t) + 2.7 * Math.sin(2 * t)),
  -0.25 * (Math.cos(t) - 2.7 * Math.cos(2 * t)),
  -0.27 * Math.sin(3 * t),
];

/** Along the knot: its centre, and two directions across it. */
const KNOT_FRAMES = times(RIBBON_RINGS, (ring) => {
  const t = (TURN * ring) / RIBBON_RINGS;
  const along = normalised(addScaled(knotPoint(t + 0.01), knotPoint(t - 0.01), -1));
  const across = normalised(cross(along, [0, 0, 1]));
  return { t, centre: knotPoint(t), across, over: cross(along, across) };
});

const RIBBON_FACES = times(RIBBON_RINGS * RIBBON_SIDES, (vertex) => {
  const [ring, side] = [Math.floor(vertex / RIBBON_SIDES), vertex % RIBBON_SIDES];
  const at = (/** @type {number} */ rings, /** @type {number} */ sides) =>
    ((ring + rings) % RIBBON_RINGS) * RIBBON_SIDES + ((side + sides) % RIBBON_SIDES);
  return [
    [at(0, 0), at(0, 1), at(1, 1)],
    [at(0, 0), at(1, 1), at(1, 0)],
  ];
}).flat();

/** @param {number} twist where round the knot the ribbon starts, in radians @param {number} girth @returns {Mesh} */
function ribbonMesh(twist, girth) {
  const vertices = KNOT_FRAMES.flatMap(({ t, centre, across, over }) => {
    /** @param {Vector} from @param {number} angle @param {number} distance */
    const step = (from, angle, distance) =>
      addScaled(addScaled(from, across, distance * Math.cos(angle)), over, distance * Math.sin(angle));
    const angle = twist + 3 * t;
    return RIBBON_SECTION.map(([turn, distance]) => step(centre, angle + turn, distance * girth));
  });
  return { vertices, faces: RIBBON_FACES };
}

/** Every three corners that are each other's neighbours make a face. @returns {Vector[][]} */
function icosahedronFaces() {
  const golden = (1 + Math.sqrt(5)) / 2;
  /** @type {(a: number, b: number) => Vector[]} */
  const rotations = (a, b) => [
    [0, a, b],
    [a, b, 0],
    [b, 0, a],
  ];
  const corners = [1, -1].flatMap((a) => [golden, -golden].flatMap((b) => rotations(a, b)));
  /** @param {Vector} corner @param {Vector[]} others */
  const neighbours = (corner, others) =>
    others.slice(others.indexOf(corner) + 1).filter((other) => dot(corner, other) > 0);
  return corners.flatMap((a) => {
    const near = neighbours(a, corners);
    return near.flatMap((b) => neighbours(b, near).map((c) => (dot(a, cross(b, c)) > 0 ? [a, b, c] : [a, c, b])));
  });
}

/** @param {Vector[]} face */
function quartered([a, b, c]) {
  const [ab, bc, ca] = [addScaled(a, b), addScaled(b, c), addScaled(c, a)].map(normalised);
  return [
    [a, ab, ca],
    [ab, b, bc],
    [ca, bc, c],
    [ab, bc, ca],
  ];
}

const SPHERE_TRIANGLES = icosahedronFaces()
  .map((face) => face.map(normalised))
  .flatMap(quartered)
  .flatMap(quartered);
const SPHERE_CORNERS = SPHERE_TRIANGLES.flat();
const SPHERE_FACES = SPHERE_TRIANGLES.map((_, i) => [3 * i, 3 * i + 1, 3 * i + 2]);

/** @param {Vector} centre @param {number} radius @returns {Mesh} */
const sphereMesh = (centre, radius) => ({
  vertices: SPHERE_CORNERS.map((corner) => addScaled(centre, corner, radius)),
  faces: SPHERE_FACES,
});

const EMBLEM_POLYGONS = 2 * RIBBON_FACES.length + SPHERE_FACES.length;
