/*
 * Carries the delay and reverb parameters from the plug-in's state to the space engine. The
 * references must be bound before `readSpaceSettings` can turn their present values into one plain
 * struct.
 */
#include "SpaceParameters.h"

namespace tarnovela {

void addSpaceParameters(ParameterLayout& layout) { addParameters(layout, spaceParameters); }

void bindSpaceParameters(SpaceParamRefs& refs, const ParameterState& state) { refs.bind(state); }

// The dose is not applied here but by the processor's `applyDoseToSpace`. Designated initialisers
// must follow the order in which the struct declares its fields, so a new field goes in at its
// declared place. `dly_mode` and `dly_stereo` are cast straight from the choice's index, so the
// choices and the enumerators must keep the same order. `rev_mode` is read as a switch instead: on
// gives the plate, off the spring.
dsp::SpaceSettings readSpaceSettings(const SpaceParamRefs& refs) noexcept {
    return {.delayOn = paramBool(refs, "dly_on"),
            .delayMix = paramPercent(refs, "dly_mix"),
            .feedback = paramPercent(refs, "dly_fb"),
            .hiCutHz = paramValue(refs, "dly_hicut"),
            .lowCutHz = paramValue(refs, "dly_lowcut"),
            .driveDb = paramValue(refs, "dly_drive"),
            .wow = paramPercent(refs, "dly_wow"),
            .flutter = paramPercent(refs, "dly_flutter"),
            .age = paramPercent(refs, "dly_age"),
            .ducking = paramPercent(refs, "dly_duck"),
            .mode = static_cast<dsp::DelayMode>(paramChoice(refs, "dly_mode")),
            .stereo = static_cast<dsp::DelayStereo>(paramChoice(refs, "dly_stereo")),
            .sync = paramBool(refs, "dly_sync"),
            .division = paramIndex(refs, "dly_div"), // the engine keeps it to its own table of note values
            .timeMs = paramValue(refs, "dly_time"),
            .reverbOn = paramBool(refs, "rev_on"),
            .reverbMix = paramPercent(refs, "rev_mix"),
            .reverbMode = paramBool(refs, "rev_mode") ? dsp::ReverbMode::plate : dsp::ReverbMode::spring,
            .size = paramPercent(refs, "rev_size"),
            .decaySeconds = paramValue(refs, "rev_decay"),
            .predelayMs = paramValue(refs, "rev_predelay"),
            .damping = paramPercent(refs, "rev_damp"),
            .tone = paramPercent(refs, "rev_tone"),
            .shape = paramValue(refs, "rev_shape"),
            .scatter = paramPercent(refs, "rev_scatter"),
            .chaos = paramPercent(refs, "rev_chaos"),
            .width = paramPercent(refs, "rev_width"),
            .drip = paramPercent(refs, "rev_drip")};
}

} // namespace tarnovela
