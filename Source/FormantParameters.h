/*
 * Holds the one table from which the formant parameters are registered and their reference type is
 * made. Its ids have to match the strings used in `readFormantSettings`.
 */
#pragma once

#include "DSP/Formant/FormantSettings.h"
#include "ParameterTable.h"

namespace tarnovela {

inline constexpr std::array formantParameters{
    boolRow("formant_on", "Formant On", false),
    floatRow("formant_shift", "Formant", {-12.0f, 12.0f}, 0.0f, "st"),
    percentRow("formant_mix", "Formant Mix", 100.0f),
};

using FormantParamRefs = ParamRefs<formantParameters>;

void addFormantParameters(ParameterLayout& layout);
void bindFormantParameters(FormantParamRefs& refs, const ParameterState& state);
dsp::FormantSettings readFormantSettings(const FormantParamRefs& refs) noexcept;

} // namespace tarnovela
