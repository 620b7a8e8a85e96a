/*
 * Appends the tables to a single layout, the two declared beside it directly and the others
 * through their modules' functions. The order of the calls becomes the order of the parameters.
 */
#include "Parameters.h"

namespace tarnovela {

ParameterLayout createParameterLayout() {
    ParameterLayout layout;
    addParameters(layout, eqParameters);
    addParameters(layout, globalParameters);
    addSpaceParameters(layout);
    addCompParameters(layout);
    addDeEssParameters(layout);
    addDriveParameters(layout);
    addModParameters(layout);
    addTuneParameters(layout);
    addDoubleParameters(layout);
    addFormantParameters(layout);
    addGateParameters(layout);
    addLimiterParameters(layout);
    return layout;
}

} // namespace tarnovela
