/*
 * Adds the modulation rows to the layout, binds references to their live values and converts these
 * into settings. Binding comes before the first read, as the references start out null.
 */
#include "ModParameters.h"

namespace tarnovela {

void addModParameters(ParameterLayout& layout) { addParameters(layout, modParameters); }

void bindModParameters(ModParamRefs& refs, const ParameterState& state) { refs.bind(state); }

dsp::ModSettings readModSettings(const ModParamRefs& refs) noexcept {
    // The casts take a choice's index as it is, so the texts in the table must keep the order of
    // the enums. Notches count from 1: index 2 reads as 3. A feedback of -90 % becomes -0.9.
    return {.on = paramBool(refs, "mod_on"),
            .type = static_cast<dsp::ModType>(paramChoice(refs, "mod_type")),
            .rateHz = paramValue(refs, "mod_rate"),
            .sync = paramBool(refs, "mod_sync"),
            .division = paramChoice(refs, "mod_div"),
            .depth = paramPercent(refs, "mod_depth"),
            .mix = paramPercent(refs, "mod_mix"),
            .feedback = paramPercent(refs, "mod_feedback"),
            .manual = paramPercent(refs, "mod_manual"),
            .spread = paramPercent(refs, "mod_spread"),
            .lowCutHz = paramValue(refs, "mod_lowcut"),
            .tone = paramPercent(refs, "mod_tone"),
            .shape = static_cast<dsp::LfoShape>(paramChoice(refs, "mod_shape")),
            .ensemble = paramChoice(refs, "mod_chorus_mode") == 1,
            .notches = paramChoice(refs, "mod_notches") + 1};
}

} // namespace tarnovela
