#include "CompParameters.h"

namespace tarnovela {

void addCompParameters(ParameterLayout& layout) { addParameters(layout, compParameters); }

void bindCompParameters(CompParamRefs& refs, const ParameterState& state) { refs.bind(state); }

dsp::CompSettings readCompSettings(const CompParamRefs& refs) noexcept {
    // Lo-fi stays off: the page has no control for it, so a stored value could never be switched off again.
    return {.on = paramBool(refs, "comp_on"),
            .modern = paramIndex(refs, "comp_mode") == 1 ? 1 : 0,
            .thresholdDb = paramValue(refs, "comp_thresh"),
            .ratio = paramValue(refs, "comp_ratio"),
            .timeMs = paramValue(refs, "comp_time"),
            .attackMs = paramValue(refs, "comp_attack"),
            .releaseMs = paramValue(refs, "comp_release"),
            .kneeDb = paramValue(refs, "comp_knee"),
            .lofiHoldMs = paramValue(refs, "comp_lofi_hold"),
            .makeupDb = paramValue(refs, "comp_makeup"),
            .autoGain = paramBool(refs, "comp_autogain"),
            .mix = paramPercent(refs, "comp_mix"),
            .sidechainHpfHz = paramValue(refs, "comp_sc_hpf")};
}

} // namespace tarnovela
