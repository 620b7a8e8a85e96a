/*
 * Adds the Double table to the parameter layout, binds references to the parameter state, and
 * collects the four values by id into a DoubleSettings.
 */
#include "DoubleParameters.h"

namespace tarnovela {

void addDoubleParameters(ParameterLayout& layout) { addParameters(layout, doubleParameters); }

void bindDoubleParameters(DoubleParamRefs& refs, const ParameterState& state) { refs.bind(state); }

dsp::DoubleSettings readDoubleSettings(const DoubleParamRefs& refs) noexcept {
    return {.on = paramBool(refs, "double_on"),
            .amount = paramPercent(refs, "double_amount"),
            .width = paramPercent(refs, "double_width"),
            .tightness = paramPercent(refs, "double_tight")};
}

} // namespace tarnovela
