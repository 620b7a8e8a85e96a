#include "DriveParameters.h"

namespace tarnovela {

void addDriveParameters(ParameterLayout& layout) { addParameters(layout, driveParameters); }

void bindDriveParameters(DriveParamRefs& refs, const ParameterState& state) { refs.bind(state); }

} // namespace tarnovela
