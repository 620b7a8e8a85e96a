// Runs in the browser before the page does, and answers the framework's page library as the editor would.
// `window.plugin` is the test's handle on it.

/** `fixture` was recorded from the built plug-in; `project` is what an earlier page left behind, if any. */
function installStandIn(fixture, project) {
  const parameters = new Map(fixture.parameters.map((parameter) => [parameter.id, parameter]));
  const relayName = ({ id, kind }) => `__juce__${kind}${id}`;
  const byRelayName = new Map(fixture.parameters.map((parameter) => [relayName(parameter), parameter]));
  const lastChoice = ({ properties }) => properties.choices.length - 1;
  const fromWire = (parameter, value) =>
    parameter.kind === "comboBox" ? Math.round(value * lastChoice(parameter)) : value;
  const toWire = (parameter, value) => (parameter.kind === "comboBox" ? value / lastChoice(parameter) : value);

  const deliver = (event, json) => window.__JUCE__.backend?.emitByBackend(event, json);
  const underWay = [];
  const deliverAll = () => underWay.splice(0).forEach((message) => deliver(...message));
  const emit = (event, payload) => underWay.push([event, JSON.stringify(payload)]) === 1 && setTimeout(deliverAll);
  const tickTexts = fixture.ticks.map((tick) =>
    Object.entries(tick).map(([event, payload]) => [event, JSON.stringify(payload)]),
  );

  const plugin = {
    /** What the host would save. Values are in each parameter's own unit; a choice is its index. */
    project: {
      values: Object.fromEntries(fixture.parameters.map((each) => [each.id, fromWire(each, each.value)])),
      synced: false,
      introShown: true,
      uiText: "",
      mark: null,
      presets: [],
      ...project,
    },
    /** Everything the page has said: [parameter, value], [parameter, "begin" or "end"], [function, ...arguments]. */
    heard: [],
    /** Answers that take the place of a native function's own, by its name. */
    answers: {},
    emit,
    set(id, value) {
      const parameter = parameters.get(id);
      plugin.project.values[id] = parameter.kind === "slider" ? Math.fround(value) : value;
      emit(relayName(parameter), { eventType: "valueChanged", value: toWire(parameter, plugin.project.values[id]) });
    },
    /** Sends the recorded events, over and over. */
    play() {
      let tick = 0;
      setInterval(
        () => tickTexts[tick++ % tickTexts.length].forEach(([event, json]) => deliver(event, json)),
        fixture.tickMs,
      );
    },
  };

  const store = (key, value) => ((plugin.project[key] = value), true);
  const listed = (result) => ({
    ...result,
    dir: "C:\\Presets",
    items: plugin.project.presets,
    current: plugin.project.mark,
  });
  const presetsWithout = (file) => plugin.project.presets.filter((preset) => preset.file !== file);
  const functions = {
    tarnovelaInit() {
      const { synced, introShown } = plugin.project;
      Object.assign(plugin.project, { synced: true, introShown: true });
      return { fresh: !synced, intro: !introShown, fs: 48000 };
    },
    tarnovelaUiGet: () => plugin.project.uiText,
    tarnovelaUiSet: (text) => store("uiText", text),
    tarnovelaTuneKey: () => ({ ok: false, key: 0, minor: false, strength: 0 }),
    tarnovelaScListen: (listen) => ({ listen }),
    tarnovelaDeEssListen: (listen) => ({ listen }),
    tarnovelaPresetList: () => listed(),
    tarnovelaPresetSave(name, cat, p, overwrite) {
      const file = `${name}.tarnovela`;
      const others = presetsWithout(file);
      if (others.length < plugin.project.presets.length && !overwrite) return listed({ ok: false, exists: true, file });
      store(
        "presets",
        [...others, { name, cat, p, file }].sort((a, b) => a.name.localeCompare(b.name)),
      );
      return listed({ ok: true, file });
    },
    tarnovelaPresetDelete: (file) => listed({ ok: store("presets", presetsWithout(file)) }),
    tarnovelaPresetImport: () => listed({ imported: 0, failed: 0 }),
    tarnovelaPresetReveal: () => true,
    tarnovelaPresetMark: (mark) => store("mark", mark),
  };

  function hearRelay(parameter, { eventType, value }) {
    const { id, properties } = parameter;
    if (eventType === "requestInitialUpdate") {
      emit(relayName(parameter), { eventType: "propertiesChanged", ...properties });
      plugin.set(id, plugin.project.values[id]);
    } else if (eventType === "valueChanged") {
      plugin.heard.push([id, fromWire(parameter, value)]);
      plugin.set(id, fromWire(parameter, value));
    } else plugin.heard.push([id, eventType === "sliderDragStarted" ? "begin" : "end"]);
  }

  function hearCall({ name, params, resultId }) {
    plugin.heard.push([name, ...params]);
    emit("__juce__complete", {
      promiseId: resultId,
      result: name in plugin.answers ? plugin.answers[name] : functions[name](...params),
    });
  }

  const idsOf = (kind) => fixture.parameters.filter((each) => each.kind === kind).map(({ id }) => id);
  window.plugin = plugin;
  window.__JUCE__ = {
    initialisationData: {
      __juce__functions: Object.keys(functions),
      __juce__sliders: idsOf("slider"),
      __juce__toggles: idsOf("toggle"),
      __juce__comboBoxes: idsOf("comboBox"),
    },
    postMessage(text) {
      const { eventId, payload } = JSON.parse(text);
      if (eventId === "__juce__invoke") hearCall(payload);
      else hearRelay(byRelayName.get(eventId), payload);
    },
  };
}
