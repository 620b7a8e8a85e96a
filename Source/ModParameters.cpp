#include "ModParameters.h"

namespace tarnovela {

void addModParameters(ParameterLayout& layout) { addParameters(layout, modParameters); }

void bindModParameters(ModParamRefs& refs, const ParameterState& state) { refs.bind(state); }

} // namespace tarnovela
