#include "SpaceParameters.h"

namespace tarnovela {

void addSpaceParameters(ParameterLayout& layout) { addParameters(layout, spaceParameters); }

void bindSpaceParameters(SpaceParamRefs& refs, const ParameterState& state) { refs.bind(state); }

} // namespace tarnovela
