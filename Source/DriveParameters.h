/*
 * Lists the Drive parameters in a constexpr table that feeds both the layout and the type
 * DriveParamRefs.
 */
#pragma once

#include "DSP/Drive/DriveSettings.h"
#include "ParameterTable.h"

namespace tarnovela {

// Tone runs from -100 to 100 around a default of 0, so it spells out its range.
inline constexpr std::array driveParameters{
    boolRow("drive_on", "Drive On", false),
    percentRow("drive_amount", "Drive Amount", 30.0f),
    floatRow("drive_tone", "Drive Tone", {-100.0f, 100.0f}, 0.0f, "%"),
    percentRow("drive_mix", "Drive Mix", 100.0f),
};

using DriveParamRefs = ParamRefs<driveParameters>;

void addDriveParameters(ParameterLayout& layout);
void bindDriveParameters(DriveParamRefs& refs, const ParameterState& state);
dsp::DriveSettings readDriveSettings(const DriveParamRefs& refs) noexcept;

} // namespace tarnovela
