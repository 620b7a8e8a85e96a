const LIMITER = moduleControls("LIMIT", "limiter_on", {
  ceiling: new Knob({
    id: "limiter_ceiling",
    at: "v.0",
    label: "Ceiling",
    range: linearRange(-30, 0),
    initial: -1,
    text: fmt.db,
  }),
  release: new Knob({
    id: "limiter_release",
    at: "v.1",
    label: "Release",
    range: logRange(10, 500),
    initial: 60,
    text: fmt.ms,
  }),
  input: new Knob({
    id: "limiter_input",
    at: "v.2",
    label: "Input",
    range: linearRange(0, 12),
    initial: 0,
    text: fmt.db,
  }),
});
