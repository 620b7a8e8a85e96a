#pragma once

#include "DSP/Math.h"

namespace tarnovela::dsp {

/// Mix and on switch of the delay and of the reverb glide at this pace.
inline constexpr double mixGlideSeconds = 0.01;

/// An effect whose on level has fallen below this stops running.
inline constexpr double switchedOffLevel = 0.0001;

struct WetDry {
    double wet, dry;
};

/// Equal power across the mix. As `onLevel` falls to 0 the dry signal returns to its full level.
inline WetDry equalPowerMix(double mix, double onLevel) noexcept {
    const float angle = static_cast<float>(clampToUnit(mix)) * (std::numbers::pi_v<float> / 2.0f);
    return {std::sin(angle) * onLevel, std::cos(angle) * onLevel + (1.0 - onLevel)};
}

} // namespace tarnovela::dsp
