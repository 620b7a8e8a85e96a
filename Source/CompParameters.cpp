#include "CompParameters.h"

namespace tarnovela {

void addCompParameters(ParameterLayout& layout) { addParameters(layout, compParameters); }

void bindCompParameters(CompParamRefs& refs, const ParameterState& state) { refs.bind(state); }

} // namespace tarnovela
