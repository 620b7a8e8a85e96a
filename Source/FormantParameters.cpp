/*
 * Registers the formant parameters, binds references to them and reads them into one settings
 * struct. Binding has to come before the first read.
 */
#include "FormantParameters.h"

namespace tarnovela {

void addFormantParameters(ParameterLayout& layout) { addParameters(layout, formantParameters); }

void bindFormantParameters(FormantParamRefs& refs, const ParameterState& state) { refs.bind(state); }

dsp::FormantSettings readFormantSettings(const FormantParamRefs& refs) noexcept {
    return {.on = paramBool(refs, "formant_on"),
            .shiftSemitones = paramValue(refs, "formant_shift"),
            .mix = paramPercent(refs, "formant_mix")};
}

} // namespace tarnovela
