/*
 * Lists the delay and reverb parameters as compile-time rows that hold an ID, a display name and a
 * default, some with a range and unit. The table itself is the template argument of
 * SpaceParamRefs, so the references belong to exactly these rows. The rows first go into a layout,
 * then references are bound to the parameter state, and from these a plain dsp::SpaceSettings is
 * read.
 */
#pragma once

#include "DSP/Space/SpaceSettings.h"
#include "ParameterTable.h"

namespace tarnovela {

// The last number of a choice row is a zero-based index into its list: 6 selects "1/8D", so an
// entry inserted ahead of it would move the default. Where a range here has a third number, it is
// the geometric mean of the two ends, as in sqrt(10 * 5000) = 223.6.
inline constexpr std::array spaceParameters{
    boolRow("dly_on", "Delay On", true),
    percentRow("dly_mix", "Delay Mix", 12.96f),
    boolRow("dly_sync", "Delay Sync", true),
    floatRow("dly_time", "Delay Time", {10.0f, 5000.0f, 223.6f}, 375.0f, "ms"),
    choiceRow(
        "dly_div", "Delay Division",
        {"1/32", "1/16T", "1/16", "1/16D", "1/8T", "1/8", "1/8D", "1/4T", "1/4", "1/4D", "1/2", "1/2D", "1/1", "2/1"},
        6),
    floatRow("dly_fb", "Delay Feedback", {0.0f, 120.0f}, 55.0f, "%"),
    floatRow("dly_hicut", "Delay Hi-cut", {1000.0f, 20000.0f, 4472.0f}, 4000.0f, "Hz"),
    floatRow("dly_lowcut", "Delay Low-cut", {20.0f, 3000.0f, 244.9f}, 80.0f, "Hz"),
    floatRow("dly_drive", "Delay Drive", {-18.0f, 18.0f}, -9.0f, "dB"),
    percentRow("dly_wow", "Delay Wow", 15.0f),
    percentRow("dly_flutter", "Delay Flutter", 10.0f),
    percentRow("dly_age", "Delay Age", 20.0f),
    percentRow("dly_duck", "Delay Ducking", 0.0f),
    choiceRow("dly_mode", "Delay Mode", {"Normal", "Back & Forth", "Reverse"}, 0),
    choiceRow("dly_stereo", "Delay Stereo", {"Stereo", "Ping-Pong"}, 0),
    boolRow("rev_on", "Reverb On", true),
    percentRow("rev_mix", "Reverb Mix", 17.28f),
    choiceRow("rev_mode", "Reverb Mode", {"Spring", "Plate"}, 0),
    percentRow("rev_size", "Reverb Size", 47.28f),
    floatRow("rev_decay", "Reverb Decay", {0.2f, 8.0f, 1.265f}, 1.052f, "s"),
    floatRow("rev_predelay", "Reverb Pre-delay", {0.0f, 200.0f}, 40.0f, "ms"),
    percentRow("rev_damp", "Reverb Damping", 24.0f),
    percentRow("rev_tone", "Reverb Tone", 50.0f),
    floatRow("rev_shape", "Reverb Shape", {-5.0f, 5.0f}, 0.5f, ""),
    floatRow("rev_scatter", "Reverb Scatter", {0.0f, 120.0f}, 50.0f, "%"),
    percentRow("rev_chaos", "Reverb Chaos", 25.0f),
    percentRow("rev_width", "Reverb Width", 100.0f),
    percentRow("rev_drip", "Reverb Drip", 0.0f),
};

using SpaceParamRefs = ParamRefs<spaceParameters>;

void addSpaceParameters(ParameterLayout& layout);
void bindSpaceParameters(SpaceParamRefs& refs, const ParameterState& state);
// Takes references that bindSpaceParameters has already connected to a state.
dsp::SpaceSettings readSpaceSettings(const SpaceParamRefs& refs) noexcept;

} // namespace tarnovela
