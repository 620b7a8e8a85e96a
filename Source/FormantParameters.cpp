#include "FormantParameters.h"

namespace tarnovela {

void addFormantParameters(ParameterLayout& layout) { addParameters(layout, formantParameters); }

void bindFormantParameters(FormantParamRefs& refs, const ParameterState& state) { refs.bind(state); }

} // namespace tarnovela
