const FORMANT = moduleControls("FORMANT", "formant_on", {
  shift: new Knob({
    id: "formant_shift",
    at: "v.0",
    label: "Formant",
    range: linearRange(-12, 12),
    initial: 0,
    text: commaFmt.st,
  }),
  mix: percentKnob({ id: "formant_mix", at: "v.1", label: "Mix", initial: 100 }),
});

/** The factor by which the formants are heard to move. @param {Sound} p */
function formantRatio(p) {
  const { on, shift, mix } = valuesOf(FORMANT, p);
  return on ? 2 ** ((shift / 12) * (mix / 100)) : 1;
}
