/*
 * Declares the modulation parameters as one table, from which the layout and the type of the
 * references both follow.
 */
#pragma once

#include "DSP/Mod/ModSettings.h"
#include "ParameterTable.h"

namespace tarnovela {

// A choice starts at an index, not a text: 9 in the divisions is "1/1", and 2 in the notches is
// "3". Feedback is a float row because a percent row spans 0 to 100 and could not go below zero.
// The centres of rate and low cut are the square roots of minimum times maximum, as in 20 times
// 1000, which gives 141.42.
inline constexpr std::array modParameters{
    boolRow("mod_on", "Mod On", false),
    choiceRow("mod_type", "Mod Type", {"Chorus", "Flanger", "Phaser"}, 0),
    floatRow("mod_rate", "Mod Rate", {0.05f, 10.0f, 0.7071f}, 0.6f, "Hz"),
    boolRow("mod_sync", "Mod Sync", false),
    choiceRow("mod_div", "Mod Division",
              {"1/16", "1/8T", "1/8", "1/8D", "1/4T", "1/4", "1/4D", "1/2", "1/2D", "1/1", "2/1", "4/1", "8/1"}, 9),
    percentRow("mod_depth", "Mod Depth", 40.0f),
    percentRow("mod_mix", "Mod Mix", 44.4f),
    floatRow("mod_feedback", "Mod Feedback", {-90.0f, 90.0f}, 0.0f, "%"),
    percentRow("mod_manual", "Mod Manual", 50.0f),
    percentRow("mod_spread", "Mod Stereo", 100.0f),
    floatRow("mod_lowcut", "Mod Low Cut", {20.0f, 1000.0f, 141.42f}, 80.0f, "Hz"),
    percentRow("mod_tone", "Mod Tone", 0.0f),
    choiceRow("mod_shape", "Mod Shape", {"Sine", "Triangle", "Optical"}, 0),
    choiceRow("mod_chorus_mode", "Mod Chorus Mode", {"Classic", "Ensemble"}, 0),
    choiceRow("mod_notches", "Mod Notches", {"1", "2", "3", "4", "5", "6"}, 2),
};

using ModParamRefs = ParamRefs<modParameters>;

void addModParameters(ParameterLayout& layout);
void bindModParameters(ModParamRefs& refs, const ParameterState& state);
dsp::ModSettings readModSettings(const ModParamRefs& refs) noexcept;

} // namespace tarnovela
