/*
 * Holds the Double parameters in one constexpr table, which also serves as the template argument
 * of DoubleParamRefs.
 */
#pragma once

#include "DSP/Double/DoubleSettings.h"
#include "ParameterTable.h"

namespace tarnovela {

// An id changed here has to change in readDoubleSettings too, which looks it up by the same
// string.
inline constexpr std::array doubleParameters{
    boolRow("double_on", "Double On", false),
    percentRow("double_amount", "Double Intensity", 40.0f),
    percentRow("double_width", "Double Width", 70.0f),
    percentRow("double_tight", "Double Tightness", 70.0f),
};

using DoubleParamRefs = ParamRefs<doubleParameters>;

void addDoubleParameters(ParameterLayout& layout);
void bindDoubleParameters(DoubleParamRefs& refs, const ParameterState& state);
dsp::DoubleSettings readDoubleSettings(const DoubleParamRefs& refs) noexcept;

} // namespace tarnovela
