/*
 * Declares the limiter's parameters as one table, from which the layout and the type of the
 * references both follow.
 */
#pragma once

#include "DSP/Limiter/LimiterSettings.h"
#include "ParameterTable.h"

namespace tarnovela {

// 70.711 is the square root of 10 times 500, so the lower half of the release control's travel
// covers 10 to 70.711 ms.
inline constexpr std::array limiterParameters{
    boolRow("limiter_on", "Limiter On", false),
    floatRow("limiter_ceiling", "Limiter Ceiling", {-30.0f, 0.0f}, -1.0f, "dB"),
    floatRow("limiter_release", "Limiter Release", {10.0f, 500.0f, 70.711f}, 60.0f, "ms"),
    floatRow("limiter_input", "Limiter Input", {0.0f, 12.0f}, 0.0f, "dB"),
};

using LimiterParamRefs = ParamRefs<limiterParameters>;

void addLimiterParameters(ParameterLayout& layout);
void bindLimiterParameters(LimiterParamRefs& refs, const ParameterState& state);
dsp::LimiterSettings readLimiterSettings(const LimiterParamRefs& refs) noexcept;

} // namespace tarnovela
