const EQ_PICK_RADIUS_PX = 30;
const EQ_TYPE_TEXTS = {
  highPass: "HIGH-PASS · 24 dB/OCT",
  lowShelf: "LOW SHELF",
  bell: "BELL",
  highShelf: "HIGH SHELF",
};

/** Selects the band whose node is nearest to the pointer, if one is within reach.
 * @param {Component} app @param {MouseEvent} event */
function pickEqBand(app, event) {
  const { p, size } = app.state;
  const plot = Plot.of("main").inset(EQ_AXES);
  const distances = EQ_BANDS.map((band) => plot.distanceTo(event, size, eqNode(plot, band, p)));
  const nearest = distances.indexOf(Math.min(...distances));
  if (distances[nearest] > EQ_PICK_RADIUS_PX) return null;
  app.setState({ eqBand: nearest });
  return EQ_BANDS[nearest];
}

/** @param {Component} app @param {PointerEvent} event */
function dragEqNode(app, event) {
  const band = pickEqBand(app, event);
  if (!band) return;
  const { frequency, gain } = band;
  const { p, size } = app.state;
  const [startU, startDb] = [AUDIBLE_HZ.unreal(frequency.read(p)), gain.read(p)];
  const { width } = Plot.of("main").inset(EQ_AXES);
  app.gestures.drag(event, [frequency.id, gain.id], (next, right, up) => {
    frequency.write(next, AUDIBLE_HZ.real(startU + right / size / width));
    gain.write(next, startDb + up / size / EQ_PX_PER_DB);
  });
}

/** @param {Component} app @param {WheelEvent} event */
function wheelEqQ(app, event) {
  const { q } = pickEqBand(app, event) ?? EQ_BANDS[app.state.eqBand];
  if (!q) return;
  const step = takeWheel(event) * (event.shiftKey ? 0.01 : 0.04);
  app.gestures.step(q.gestureIds, (p) => q.setPosition(p, q.position(p) + step));
}

/** @param {Component} app @param {MouseEvent} event */
function resetEqNode(app, event) {
  const band = pickEqBand(app, event);
  if (band) app.gestures.once([band.frequency.id], (p) => eqKnobsOf(band).forEach((knob) => knob.reset(p)));
}

/** @param {Scene} scene */
function describeEq(scene) {
  const { app, p, state } = scene;
  const band = EQ_BANDS[state.eqBand];
  const [frequency, gain, steepness] = eqBandTexts(band, p);
  const select = (/** @type {number} */ eqBand) => app.setState({ eqBand });
  const selectBandOf = (/** @type {Knob} */ knob) =>
    select(EQ_BANDS.findIndex((each) => eqKnobsOf(each).includes(knob)));
  const numbers = EQ_BANDS.map((_, index) => `${index + 1}`);
  return {
    title: `BAND ${state.eqBand + 1} OF ${EQ_BANDS.length}`,
    selectors: [
      selectorView(
        "BAND",
        numbers,
        state.eqBand,
        select,
        EQ_BANDS.map(({ name }) => ({ tip: name })),
      ),
    ],
    facts: readouts({ NAME: band.name, TYPE: EQ_TYPE_TEXTS[band.type] }),
    knobs: [EQ.lowCut, EQ.low, EQ.mid, EQ.midHz, EQ.high, EQ.air].map((knob) =>
      scene.knob(knob, { onPress: () => selectBandOf(knob) }),
    ),
    screen: {
      title: "TARNOVELA · TONE SCOPE",
      tag: `CH1 · ${EQ_BANDS.length} BANDS · ±${EQ_RANGE_DB} dB`,
      readouts: readouts({
        FREQ: frequency,
        [band.q ? "GAIN" : "RESO"]: gain,
        [band.q ? "WIDTH" : "SLOPE"]: steepness,
      }),
      cursor: "crosshair",
      press: (/** @type {PointerEvent} */ event) => dragEqNode(app, event),
      wheel: (/** @type {WheelEvent} */ event) => wheelEqQ(app, event),
      reset: (/** @type {MouseEvent} */ event) => resetEqNode(app, event),
    },
  };
}

const eqPanel = new FramedPanel({
  module: "EQ",
  controls: EQ,
  describe: describeEq,
  displays: { main: drawEq },
  still: true,
});
