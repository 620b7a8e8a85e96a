#pragma once

#include <utility>
#include <vector>

namespace tarnovela::test {

/// Parameter ids with values in their own units. Of two values for one id the later holds.
using Settings = std::vector<std::pair<const char*, float>>;

inline Settings operator+(Settings first, const Settings& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

/// The other stages are off to begin with.
inline const Settings everythingOff{{"eq_on", 0}, {"dly_on", 0}, {"rev_on", 0}};

inline const Settings delayingStagesOn{{"gate_on", 1},  {"tune_on", 1},  {"formant_on", 1},
                                       {"deess_on", 1}, {"drive_on", 1}, {"limiter_on", 1}};

/// Every stage on, and at a setting at which it has work to do.
inline const Settings everythingOn =
    delayingStagesOn + Settings{{"comp_on", 1},       {"double_on", 1},   {"mod_on", 1},       {"sc_depth", 50},
                                {"formant_shift", 3}, {"eq_lowcut", 80},  {"eq_low_gain", -2}, {"eq_mid_gain", 2},
                                {"eq_high_gain", 3},  {"eq_air_gain", 4}, {"comp_makeup", 6},  {"limiter_input", 6}};

} // namespace tarnovela::test
