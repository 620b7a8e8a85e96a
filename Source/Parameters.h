/*
 * Gathers the parameter headers of the modules, declares the equaliser's and the global tables
 * itself, and offers one function that builds the whole layout. Both tables also give the types
 * through which their live values are read.
 */
#pragma once

#include "CompParameters.h"
#include "DeEssParameters.h"
#include "DoubleParameters.h"
#include "DriveParameters.h"
#include "FormantParameters.h"
#include "GateParameters.h"
#include "LimiterParameters.h"
#include "ModParameters.h"
#include "SpaceParameters.h"
#include "TuneParameters.h"

namespace tarnovela {

// The rows are not grouped by band: the low frequency comes after the air gain, and moving it up
// would change the order in which hosts list it. Each centre is the square root of minimum times
// maximum, so 20 to 400 Hz has 89.44 at mid-travel; the gains are linear, with 0 dB in the middle.
inline constexpr std::array eqParameters{
    boolRow("eq_on", "EQ On", true),
    floatRow("eq_lowcut", "EQ Low Cut", {20.0f, 400.0f, 89.44f}, 20.0f, "Hz"),
    floatRow("eq_low_gain", "EQ Low", {-12.0f, 12.0f}, 0.0f, "dB"),
    floatRow("eq_mid_gain", "EQ Mid", {-12.0f, 12.0f}, 0.0f, "dB"),
    floatRow("eq_mid_freq", "EQ Mid Freq", {200.0f, 5000.0f, 1000.0f}, 1000.0f, "Hz"),
    floatRow("eq_high_gain", "EQ High", {-12.0f, 12.0f}, 0.0f, "dB"),
    floatRow("eq_air_gain", "EQ Air", {-12.0f, 12.0f}, 0.0f, "dB"),
    floatRow("eq_low_freq", "EQ Low Freq", {30.0f, 600.0f, 134.16f}, 150.0f, "Hz"),
    floatRow("eq_low_q", "EQ Low Q", {0.3f, 2.0f, 0.7746f}, 0.70710677f, ""),
    floatRow("eq_mid_q", "EQ Mid Q", {0.3f, 8.0f, 1.5492f}, 1.0f, ""),
    floatRow("eq_high_freq", "EQ High Freq", {1000.0f, 12000.0f, 3464.1f}, 4000.0f, "Hz"),
    floatRow("eq_high_q", "EQ High Q", {0.3f, 2.0f, 0.7746f}, 0.70710677f, ""),
    floatRow("eq_air_freq", "EQ Air Freq", {5000.0f, 20000.0f, 10000.0f}, 12000.0f, "Hz"),
    floatRow("eq_air_q", "EQ Air Q", {0.3f, 2.0f, 0.7746f}, 0.5f, ""),
    floatRow("eq_lowcut_res", "EQ Low Cut Reso", {-12.0f, 12.0f}, 0.0f, "dB"),
};

// Percent rows hold 0 to 100, not a fraction: the initial dose of 50 reads as 0.5 through
// paramPercent.
inline constexpr std::array globalParameters{
    floatRow("g_in", "Input", {-24.0f, 24.0f}, 0.0f, "dB"),
    floatRow("g_out", "Output", {-24.0f, 24.0f}, 0.0f, "dB"),
    percentRow("g_mix", "Mix", 100.0f),
    percentRow("g_dose", "Dose", 50.0f),
    boolRow("g_power", "Power", true),
};

using EqParamRefs = ParamRefs<eqParameters>;
using GlobalParamRefs = ParamRefs<globalParameters>;

/// Every parameter, in the order in which hosts list them. Saved projects rely on the ids, the ranges and this order.
ParameterLayout createParameterLayout();

} // namespace tarnovela
