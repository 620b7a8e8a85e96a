/** Each state of the dose, with the dose below which it holds. */
const DOSE_STATES = [
  { below: 0.34, name: "SOFT", description: "Subtle, natural processing." },
  { below: 0.67, name: "MEDIUM", description: "Present, polished vocal, ready to mix." },
  { below: CRITICAL_DOSE, name: "STRONG", description: "Bold, modern character." },
  { below: Infinity, name: "CRITICAL", description: "Extreme effect as a creative tool." },
];
const DOSE_TICKS = 10;
const DOSE_FIGURE_RADIUS_PX = 93;
/** Turning a macro up from nothing should be heard, so beyond this position it switches its module on. */
const MACRO_AUDIBLE = 0.01;

/** @param {Component} app @param {(typeof MACROS)[number]} macro */
function macroView(app, { label, module, knob: index }) {
  const knob = app.panels[module].mainKnob(app.state.p, index);
  return {
    ...knobView(app, knob, {
      label,
      tip: `${label} → ${module} · ${knob.row.label}: ${knob.text(app.state.p)}`,
      macro: true,
      gestureIds: app.panels[module].knobParams(app, index),
      setPosition(p, position) {
        knob.setPosition(p, position);
        if (position > MACRO_AUDIBLE) p.mods[module].on = true;
      },
    }),
    enter: () => app.setState({ hovered: module }),
    leave: () => app.setState({ hovered: null }),
  };
}

/** The figure stands on whole pixels, where it is sharp. @param {number} tick @param {number} dose */
function doseTickView(tick, dose) {
  const degrees = (tick / DOSE_TICKS - 0.5) * KNOB_SWEEP_DEGREES;
  const [x, y] = [Math.sin, Math.cos].map((along) => Math.round(DOSE_FIGURE_RADIUS_PX * along((TURN * degrees) / 360)));
  return { degrees, x, y, reached: tick <= DOSE_TICKS * dose + 1e-6 };
}

/** @param {number} level 0..1 */
const meterDbText = (level) => (level <= 0.0005 ? "-inf" : fmt.db(60 * level - 60));

/** The output level, shared out between the channels as the latest samples are. @param {Levels} levels */
function outputMeters({ o, sc }) {
  const peaks = [0, 1].map((channel) => peakOf(sc.filter((_, i) => i % 2 === channel)));
  const louder = Math.max(...peaks);
  return ["L", "R"].map((label, channel) =>
    meterView(label, "", louder > 0 ? clamp(o + gainToDb(peaks[channel] / louder) / 60) : o),
  );
}

/** @param {PageState} state */
function homeStatus({ on, detecting, p }) {
  if (!on) return "BYPASS";
  return detecting ? "LISTENING…" : `TRANSMUTING · ${keyText(p)}`;
}

/** @param {Component} app */
function homeView(app) {
  const { state } = app;
  const { p, lv, on } = state;
  const critical = isCritical(state);
  return {
    statistics: readouts({
      PEAK: meterDbText(lv.o),
      RMS: meterDbText(lv.r),
      WIDTH: fmt.pct(100 * lv.w),
      GR: `-${fmt.db(12 * lv.g)}`,
    }),
    macros: MACROS.map((macro) => macroView(app, macro)),
    figureTitle: `EMBLEM · FLOW ${fmt.pct(100 * emblemFlow(state))}`,
    figureFoot: `POLYGONS ${EMBLEM_POLYGONS} · ${critical ? "OVERLOAD" : on ? "FLOWING" : "STILL"}`,
    status: homeStatus(state),
    classes: classes({ critical, bypassed: !on }),
    dial: [knobView(app, GLOBAL.dose, { large: true })],
    twoKilohertz: SPECTRUM_2K_PERCENT,
    ticks: times(DOSE_TICKS + 1, (tick) => doseTickView(tick, p.dose)),
    dose: point(100 * p.dose),
    doseState: DOSE_STATES.find(({ below }) => p.dose < below),
    meters: outputMeters(lv),
  };
}
