#include "GateParameters.h"

namespace tarnovela {

void addGateParameters(ParameterLayout& layout) { addParameters(layout, gateParameters); }

void bindGateParameters(GateParamRefs& refs, const ParameterState& state) { refs.bind(state); }

} // namespace tarnovela
