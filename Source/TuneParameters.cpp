#include "TuneParameters.h"

namespace tarnovela {

void addTuneParameters(ParameterLayout& layout) { addParameters(layout, tuneParameters); }

void bindTuneParameters(TuneParamRefs& refs, const ParameterState& state) { refs.bind(state); }

} // namespace tarnovela
