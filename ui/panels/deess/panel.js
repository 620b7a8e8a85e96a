const LISTEN_CHECK_MS = 250;

/** @param {Component} app @param {boolean} listen */
function setDeEssListen(app, listen) {
  app.setState({ deEssListen: listen });
  window.TarnovelaBridge.call("tarnovelaDeEssListen", listen);
}

/** Nobody should be left hearing only the band with no sign of why. @param {Component} app */
function stopListeningElsewhere(app) {
  const check = () => app.state.deEssListen && app.state.tab !== "DE-ESS" && setDeEssListen(app, false);
  const timer = setInterval(check, LISTEN_CHECK_MS);
  return () => clearInterval(timer);
}

/** What both sub-views show. @param {Scene} scene @param {Record<string, string>} values */
function describeDeEssScreen({ app, state }, values) {
  const { reductionDb } = deEssFeed.track.latest;
  return {
    selectors: [
      choiceView(app, "MODE", DE_ESS.mode),
      selectorView("MONITOR", ["OUTPUT", "BAND"], Number(state.deEssListen), (index) =>
        setDeEssListen(app, index === 1),
      ),
    ],
    screen: {
      title: "TARNOVELA · SIBILANCE SCOPE",
      flag: { text: state.deEssListen ? "LISTENING TO BAND" : "SIBILANCE", lit: state.deEssListen || reductionDb > 1 },
      readouts: readouts({ ...values, GR: commaFmt.db(-reductionDb) }),
    },
  };
}

/** @param {Scene} scene */
function describeDeEssMain(scene) {
  const { p } = scene;
  return {
    title: "PARAMETERS",
    knobs: [
      ...scene.knobs([DE_ESS.frequency, DE_ESS.reduction]),
      scene.knob(DE_ESS.width, { dimmed: !isBellDeEss(p) }),
    ],
    ...describeDeEssScreen(scene, {
      FREQ: commaFmt.hz(DE_ESS.frequency.read(p)),
      RED: DE_ESS.reduction.text(p),
      ...(isBellDeEss(p) ? { WIDTH: deEssOctavesText(DE_ESS.width.read(p)) } : { MODE: DE_ESS.mode.text(p) }),
    }),
  };
}

/** @param {Scene} scene */
function describeDeEssDetector(scene) {
  const { relativeLevelDb } = deEssFeed.track.latest;
  return {
    title: "DETECTOR",
    knobs: scene.knobs([DE_ESS.threshold, DE_ESS.release]),
    ...describeDeEssScreen(scene, {
      THRESH: DE_ESS.threshold.text(scene.p),
      LEVEL: relativeLevelDb === null ? "—" : commaFmt.db(relativeLevelDb),
      REL: DE_ESS.release.text(scene.p),
    }),
  };
}

window.TarnovelaDeEss = new FramedPanel({
  module: "DE-ESS",
  controls: DE_ESS,
  feed: deEssFeed,
  describe: bySubView({ MAIN: describeDeEssMain, ADVANCED: describeDeEssDetector }),
  displays: { main: drawDeEss },
  watch: stopListeningElsewhere,
});
