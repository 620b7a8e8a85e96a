/*
 * Declares the De-Ess parameters as one constexpr table, from which both the layout and the
 * reference type DeEssParamRefs are built.
 */
#pragma once

#include "DSP/DeEss/DeEssSettings.h"
#include "ParameterTable.h"

namespace tarnovela {

// The third number of a range is the geometric mean of its ends: sqrt(2000 * 12000) = 4898.98 and
// sqrt(10 * 200) = 44.72.
inline constexpr std::array deEssParameters{
    boolRow("deess_on", "De-Ess On", false),
    floatRow("deess_freq", "De-Ess Frequency", {2000.0f, 12000.0f, 4898.98f}, 5000.0f, "Hz"),
    floatRow("deess_range", "De-Ess Reduction", {0.0f, 20.0f}, 10.0f, "dB"),
    percentRow("deess_width", "De-Ess Width", 50.0f),
    floatRow("deess_thresh", "De-Ess Threshold", {-30.0f, 0.0f}, -6.0f, "dB"),
    floatRow("deess_release", "De-Ess Release", {10.0f, 200.0f, 44.72f}, 30.0f, "ms"),
    choiceRow("deess_mode", "De-Ess Mode", {"Bell", "High band", "Full"}, 2),
};

using DeEssParamRefs = ParamRefs<deEssParameters>;

void addDeEssParameters(ParameterLayout& layout);
void bindDeEssParameters(DeEssParamRefs& refs, const ParameterState& state);
dsp::DeEssSettings readDeEssSettings(const DeEssParamRefs& refs) noexcept;

} // namespace tarnovela
