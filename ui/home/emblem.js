const CRITICAL_DOSE = 0.9;
/** How much the figure still moves while the power is off. */
const IDLE_FLOW = 0.04;
const EYE_DISTANCE = 4;
const EMBLEM_RADIUS_PX = 142;
const EMBLEM_LIGHT = normalised([-0.45, 0.6, -0.66]);
const SHADE_COUNT = 48;

/** From shadow to highlight. @param {number[][]} stops as red, green and blue */
const shadesThrough = (stops) =>
  times(SHADE_COUNT, (shade) => {
    const position = (shade / SHADE_COUNT) * (stops.length - 1);
    const [from, to] = stops.slice(Math.floor(position));
    // A canvas reads a colour from its text at every face, and reads "#rrggbb" the fastest.
    const channels = from.map((channel, i) => Math.round(lerp(channel, to[i], wrap(position))));
    return `#${channels.map((channel) => channel.toString(16).padStart(2, "0")).join("")}`;
  });

const MATERIALS = {
  sapphire: shadesThrough([
    [10, 16, 72],
    [24, 46, 190],
    [52, 92, 255],
    [176, 198, 255],
  ]),
  ice: shadesThrough([
    [18, 34, 96],
    [50, 128, 214],
    [120, 222, 246],
    [250, 253, 255],
  ]),
  ember: shadesThrough([
    [96, 28, 40],
    [226, 88, 84],
    [255, 176, 92],
    [255, 246, 224],
  ]),
};

/** @param {PageState} state */
const emblemFlow = ({ on, p }) => (on ? p.dose : IDLE_FLOW);
/** @param {PageState} state */
const isCritical = ({ on, p }) => on && p.dose >= CRITICAL_DOSE;

/** The figure on the home screen. It flows faster with the dose and swells with the voice. */
class Emblem {
  /** Summed up, so that a change of speed never makes the figure jump. */
  #phase = 0;

  /** @param {PageState} state @param {number} seconds since the last step */
  advance(state, seconds) {
    this.#phase = state.anim ? this.#phase + seconds * (0.1 + 1.3 * emblemFlow(state)) : 0;
  }

  /** @param {Plot} plot @param {PageState} state */
  draw(plot, state) {
    const { context } = plot;
    const shake = state.anim && isCritical(state) ? 0.03 + 0.07 * state.lv.o : 0;
    const faces = this.#bodies(state).flatMap(({ mesh, shades }) => this.#visibleFaces(mesh, shades, shake));
    Object.assign(context, { globalAlpha: 1, lineWidth: 0.6 });
    for (const { corners, color } of faces.sort((a, b) => b.depth - a.depth)) {
      context.beginPath();
      for (const [x, y, z] of corners) {
        const scale = (EMBLEM_RADIUS_PX * EYE_DISTANCE) / (EYE_DISTANCE + z);
        context.lineTo(plot.x(0.5) + x * scale, plot.y(0.5) - y * scale);
      }
      context.closePath();
      // The stroke closes the hairline gaps that smoothing leaves between neighbours.
      context.fillStyle = context.strokeStyle = color;
      context.fill();
      context.stroke();
    }
  }

  /** @param {PageState} state */
  #bodies(state) {
    const girth = 0.088 + (state.anim ? 0.03 * state.lv.o * emblemFlow(state) : 0);
    const orbit = 0.8 * this.#phase + 0.7;
    /** @type {Vector} */
    const moon = [1.12 * Math.cos(orbit), 0.85 * Math.sin(orbit), -0.6 * Math.sin(orbit + 1)];
    return [
      { mesh: ribbonMesh(this.#phase, girth), shades: MATERIALS.sapphire },
      { mesh: ribbonMesh(this.#phase + Math.PI, girth), shades: isCritical(state) ? MATERIALS.ember : MATERIALS.ice },
      { mesh: sphereMesh(moon, 0.085), shades: MATERIALS.ember },
    ];
  }

  /** Turns the figure in its own plane, and lets it nod and look about. @returns {(vertex: Vector) => Vector} */
  #pose() {
    const angles = [0.16 * this.#phase, 0.3 * Math.sin(0.43 * this.#phase), 0.42 * Math.sin(0.31 * this.#phase)];
    const [[cosZ, sinZ], [cosX, sinX], [cosY, sinY]] = angles.map((angle) => [Math.cos(angle), Math.sin(angle)]);
    return ([x0, y0, z0]) => {
      const [x1, y1] = [x0 * cosZ - y0 * sinZ, x0 * sinZ + y0 * cosZ];
      const z1 = y1 * sinX + z0 * cosX;
      return [x1 * cosY + z1 * sinY, y1 * cosX - z0 * sinX, z1 * cosY - x1 * sinY];
    };
  }

  /** @param {Mesh} mesh @param {string[]} shades @param {number} shake how far the faces may fly outwards */
  #visibleFaces({ vertices, faces }, shades, shake) {
    const posed = vertices.map(this.#pose());
    const visible = [];
    for (const face of faces) {
      const [a, b, c] = [posed[face[0]], posed[face[1]], posed[face[2]]];
      const normal = normalised(cross(addScaled(b, a, -1), addScaled(c, a, -1)));
      if (dot(normal, a) + EYE_DISTANCE * normal[2] > 0) continue;
      const jolt = shake && Math.random() ** 3;
      const light = jolt > 0.85 ? 1 : ((dot(normal, EMBLEM_LIGHT) + 1) / 2) ** 2.2 * (0.9 - 0.25 * a[2]);
      visible.push({
        corners: shake ? [a, b, c].map((corner) => addScaled(corner, normal, shake * jolt)) : [a, b, c],
        depth: a[2] + b[2] + c[2],
        color: shades[Math.round(clamp(light) * (SHADE_COUNT - 1))],
      });
    }
    return visible;
  }
}
