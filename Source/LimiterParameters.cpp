/*
 * Adds the limiter's rows to the layout, binds references to the live values and reads them as
 * settings. Binding comes before the first read, as the references start out null.
 */
#include "LimiterParameters.h"

namespace tarnovela {

void addLimiterParameters(ParameterLayout& layout) { addParameters(layout, limiterParameters); }

void bindLimiterParameters(LimiterParamRefs& refs, const ParameterState& state) { refs.bind(state); }

dsp::LimiterSettings readLimiterSettings(const LimiterParamRefs& refs) noexcept {
    return {.on = paramBool(refs, "limiter_on"),
            .ceilingDb = paramValue(refs, "limiter_ceiling"),
            .inputDb = paramValue(refs, "limiter_input"),
            .releaseMs = paramValue(refs, "limiter_release")};
}

} // namespace tarnovela
