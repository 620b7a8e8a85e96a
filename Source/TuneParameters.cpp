/*
 * Puts the tune table into a parameter layout, binds references to its values and gathers those
 * into one dsp::TuneSettings. Single controls are looked up by ID, while the two sets of twelve
 * note switches are walked by row and packed into bit masks. Binding has to come before the first
 * read.
 */
#include "TuneParameters.h"

#include "DSP/Tune/PitchClass.h"

namespace tarnovela {
namespace {

/// Twelve switches in a row, from C up, as one bit each.
dsp::PitchClassMask pitchClassMask(const TuneParamRefs& refs, TuneParamRefs::Index note) noexcept {
    unsigned mask = 0;
    // Only the first switch is found by ID and the rest by stepping the row, so the twelve rows
    // must stay adjacent and in pitch order in the table. With just C, E and G on, bits 0, 4 and 7
    // give 145.
    for (int pitchClass = 0; pitchClass < dsp::pitchClassCount; ++pitchClass, ++note.row)
        if (paramBool(refs, note)) mask |= 1u << pitchClass;
    return static_cast<dsp::PitchClassMask>(mask);
}

} // namespace

void addTuneParameters(ParameterLayout& layout) { addParameters(layout, tuneParameters); }

void bindTuneParameters(TuneParamRefs& refs, const ParameterState& state) { refs.bind(state); }

dsp::TuneSettings readTuneSettings(const TuneParamRefs& refs) noexcept {
    // Choices arrive as list indices, so comparing "tune_midi_oct" with 1 means "As Played".
    return {.on = paramBool(refs, "tune_on"),
            .key = paramChoice(refs, "tune_key"),
            .scale = paramChoice(refs, "tune_scale"),
            .customMask = pitchClassMask(refs, "tune_note_0"),
            .bypassMask = pitchClassMask(refs, "tune_byp_0"),
            .midiMode = paramChoice(refs, "tune_midi"),
            .midiPlayedOctave = paramChoice(refs, "tune_midi_oct") == 1,
            .amount = paramPercent(refs, "tune_amount"),
            .retuneMs = paramValue(refs, "tune_retune"),
            .humanize = paramPercent(refs, "tune_humanize"),
            .flexCents = paramValue(refs, "tune_flex"),
            .formantSemitones = paramValue(refs, "tune_formant"),
            .tracking = paramPercent(refs, "tune_tracking"),
            .voice = paramChoice(refs, "tune_voice"),
            .mix = paramPercent(refs, "tune_mix"),
            .mode = paramChoice(refs, "tune_mode"),
            .referenceHz = paramValue(refs, "tune_ref")};
}

} // namespace tarnovela
