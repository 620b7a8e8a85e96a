#include "DeEssParameters.h"

namespace tarnovela {

void addDeEssParameters(ParameterLayout& layout) { addParameters(layout, deEssParameters); }

void bindDeEssParameters(DeEssParamRefs& refs, const ParameterState& state) { refs.bind(state); }

} // namespace tarnovela
