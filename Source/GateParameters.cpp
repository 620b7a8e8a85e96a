#include "GateParameters.h"

namespace tarnovela {

void addGateParameters(ParameterLayout& layout) { addParameters(layout, gateParameters); }

void bindGateParameters(GateParamRefs& refs, const ParameterState& state) { refs.bind(state); }

dsp::GateSettings readGateSettings(const GateParamRefs& refs) noexcept {
    // The gate is voiced for singing, and only its threshold is the user's.
    return {.on = paramBool(refs, "gate_on"),
            .thresholdDb = paramValue(refs, "gate_threshold"),
            .rangeDb = 30.0f,
            .attackMs = 1.0f,
            .holdMs = 30.0f,
            .releaseMs = 100.0f,
            .hysteresisDb = 3.0f,
            .sidechainHpHz = 80.0f,
            .sidechainLpHz = 11000.0f,
            .lookaheadMs = 2.0f};
}

dsp::SidechainPumpSettings readSidechainPumpSettings(const GateParamRefs& refs) noexcept {
    // The pump keeps its rate and its curve to rows of its own.
    return {.on = paramBool(refs, "gate_on"),
            .depth = paramPercent(refs, "sc_depth"),
            .rate = paramIndex(refs, "sc_rate"),
            .trigger = paramChoice(refs, "sc_trigger"),
            .shape = paramIndex(refs, "sc_shape"),
            .offset = paramPercent(refs, "sc_offset")};
}

} // namespace tarnovela
