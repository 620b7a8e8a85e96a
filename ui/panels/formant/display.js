const FORMANT_SPAN_DB = 54;
/** How far the reference may lag a rising voice before the curve would be cut off at the top. */
const FORMANT_HEADROOM_DB = 6;
const FORMANT_RULER = frequencyMarks(FORMANT_AXIS, [200, 500, 1000, 2000, 5000]);

/** The level at the top of the display. It follows the voice, so that soft and loud singing fill it alike. */
let formantReferenceDb = -30;

/** One bar per harmonic of a sung note, else the plain spectrum. @param {(db: number) => number} height */
function formantBars(height) {
  const { fundamentalHz, harmonicsDb, spectrumDb } = formantFeed.track.latest;
  if (fundamentalHz <= 0 || harmonicsDb.length === 0)
    return spectrumDb.map((db, i) => [i / (FORMANT_POINTS - 1), 0, height(db)]);
  return harmonicsDb.flatMap((db, k) => {
    const hz = (k + 1) * fundamentalHz;
    return hz < FORMANT_AXIS.min || hz > FORMANT_AXIS.max ? [] : [[FORMANT_AXIS.unreal(hz), 0, height(db)]];
  });
}

/** @param {Plot} plot @param {string} name @param {number} from @param {number} to */
function drawFormantMarker(plot, name, from, to) {
  const pen = { color: LIGHT.amber, width: 1.25 };
  plot.upright(to, { ...pen, width: 1, alpha: 0.3 }, 0, 0.9);
  plot.label(name, [to, 0.98], { color: LIGHT.amber });
  plot.disc([to, 0.9], 2, LIGHT.amber);
  if (Math.abs(to - from) * plot.width <= 2) return;
  const barb = to - (5 * Math.sign(to - from)) / plot.width;
  plot.trace([[from, 0.9], [to, 0.9], null, [barb, 0.92], [to, 0.9], [barb, 0.88]], pen);
}

/** @param {Plot} screen @param {Scene} scene */
function drawFormant(screen, { p }) {
  const { inputEnvelopeDb, outputEnvelopeDb, formantsHz } = formantFeed.track.latest;
  const frame = screen.inset(RULER_ONLY);
  frame.ruler(FORMANT_RULER);
  frame.level(0, PEN.axis);
  const peakDb = Math.max(...inputEnvelopeDb);
  if (peakDb < NO_VOICE_DB) return frame.notice("NO VOICE");

  formantReferenceDb = Math.max(lerp(formantReferenceDb, peakDb, 0.2), peakDb - FORMANT_HEADROOM_DB);
  const plot = frame.inset({ top: 36 });
  const height = (/** @type {number} */ db) => clamp(1 + (db - formantReferenceDb) / FORMANT_SPAN_DB, 0, 1.2);
  const curve = (/** @type {number[]} */ levels) => sampleCurve(levels.length, (_, i) => height(levels[i]));
  plot.area(curve(outputEnvelopeDb), 0, LIGHT.blue, 0.3);
  plot.bars(formantBars(height), { color: LIGHT.cyan, alpha: 0.4, width: 2 });
  plot.trace(curve(inputEnvelopeDb), PEN.source);
  plot.glow(curve(outputEnvelopeDb));
  formantsHz.slice(0, 4).forEach((hz, n) => {
    drawFormantMarker(frame, `F${n + 1}`, FORMANT_AXIS.unreal(hz), FORMANT_AXIS.unreal(hz * formantRatio(p)));
  });
}
