/*
 * Connects the Drive table to the parameter layout and state, and builds a DriveSettings from the
 * values found under the four ids.
 */
#include "DriveParameters.h"

namespace tarnovela {

void addDriveParameters(ParameterLayout& layout) { addParameters(layout, driveParameters); }

void bindDriveParameters(DriveParamRefs& refs, const ParameterState& state) { refs.bind(state); }

dsp::DriveSettings readDriveSettings(const DriveParamRefs& refs) noexcept {
    return {.on = paramBool(refs, "drive_on"),
            .amount = paramPercent(refs, "drive_amount"),
            .tone = paramPercent(refs, "drive_tone"),
            .mix = paramPercent(refs, "drive_mix")};
}

} // namespace tarnovela
