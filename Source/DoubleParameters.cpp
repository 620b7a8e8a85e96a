#include "DoubleParameters.h"

namespace tarnovela {

void addDoubleParameters(ParameterLayout& layout) { addParameters(layout, doubleParameters); }

void bindDoubleParameters(DoubleParamRefs& refs, const ParameterState& state) { refs.bind(state); }

} // namespace tarnovela
