/*
 * Registers the De-Ess rows in the parameter layout, binds the references to the parameter state
 * and reads the values back through them as one settings struct.
 */
#include "DeEssParameters.h"

namespace tarnovela {

void addDeEssParameters(ParameterLayout& layout) { addParameters(layout, deEssParameters); }

void bindDeEssParameters(DeEssParamRefs& refs, const ParameterState& state) { refs.bind(state); }

dsp::DeEssSettings readDeEssSettings(const DeEssParamRefs& refs) noexcept {
    // C++ requires these initializers in the order in which DeEssSettings declares its members.
    return {.on = paramBool(refs, "deess_on"),
            .mode = paramChoice(refs, "deess_mode"),
            .freqHz = paramValue(refs, "deess_freq"),
            .reductionDb = paramValue(refs, "deess_range"),
            .width = paramPercent(refs, "deess_width"),
            .thresholdDb = paramValue(refs, "deess_thresh"),
            .releaseMs = paramValue(refs, "deess_release")};
}

} // namespace tarnovela
