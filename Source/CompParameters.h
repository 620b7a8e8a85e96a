/*
 * Holds the compressor's parameters in one table, from which both the layout entries and the type
 * of the bound references come, so a reader looks values up by the ids written here.
 */
#pragma once

#include "DSP/Comp/CompSettings.h"
#include "ParameterTable.h"

namespace tarnovela {

// The ratio's upper end lies above 99.5, from where slopeOf returns 0 and the output stays at the
// threshold.
inline constexpr std::array compParameters{
    boolRow("comp_on", "Comp On", false),
    choiceRow("comp_mode", "Comp Mode", {"Classic", "Modern"}, 0),
    floatRow("comp_thresh", "Comp Threshold", {-60.0f, 0.0f}, -30.0f, "dB"),
    floatRow("comp_ratio", "Comp Ratio", {1.0f, 100.0f, 10.0f}, 4.0f, ":1"),
    floatRow("comp_time", "Comp Atk/Rel", {0.0f, 1000.0f, 250.0f}, 40.0f, "ms"),
    floatRow("comp_attack", "Comp Attack", {0.1f, 200.0f, 4.4721f}, 10.0f, "ms"),
    floatRow("comp_release", "Comp Release", {5.0f, 2000.0f, 100.0f}, 120.0f, "ms"),
    floatRow("comp_knee", "Comp Knee", {0.0f, 24.0f}, 0.0f, "dB"),
    boolRow("comp_lofi", "Comp Lo-Fi", false),
    floatRow("comp_lofi_hold", "Comp Lo-Fi Hold", {1.0f, 50.0f, 7.0711f}, 5.33f, "ms"),
    floatRow("comp_makeup", "Comp Makeup", {-12.0f, 36.0f}, 0.0f, "dB"),
    boolRow("comp_autogain", "Comp Auto Gain", false),
    percentRow("comp_mix", "Comp Mix", 100.0f),
    floatRow("comp_sc_hpf", "Comp SC HPF", {20.0f, 500.0f, 100.0f}, 20.0f, "Hz"),
};

using CompParamRefs = ParamRefs<compParameters>;

void addCompParameters(ParameterLayout& layout);
void bindCompParameters(CompParamRefs& refs, const ParameterState& state);
// Reads through the references, so bindCompParameters has to come first.
dsp::CompSettings readCompSettings(const CompParamRefs& refs) noexcept;

} // namespace tarnovela
