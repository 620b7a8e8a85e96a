#include "LimiterParameters.h"

namespace tarnovela {

void addLimiterParameters(ParameterLayout& layout) { addParameters(layout, limiterParameters); }

void bindLimiterParameters(LimiterParamRefs& refs, const ParameterState& state) { refs.bind(state); }

} // namespace tarnovela
