#pragma once

#include "DSP/Math.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <span>

namespace tarnovela {

/// What the displays show for silence.
inline constexpr float floorDb = dsp::displayFloorDb;

/// A level that is not finite reads as silence too: JSON cannot carry it.
inline float toDb(float level) noexcept { return std::isfinite(level) ? dsp::toDb(level) : floorDb; }

template <std::size_t Size> constexpr std::array<float, Size> silentLevelsDb() noexcept {
    std::array<float, Size> levelsDb{};
    levelsDb.fill(floorDb);
    return levelsDb;
}

/// Turns a magnitude of a transform taken through `window` into the amplitude of the sine that gave it.
inline double sineAmplitudePerMagnitude(std::span<const float> window) {
    return 2.0 / std::accumulate(window.begin(), window.end(), 0.0);
}

} // namespace tarnovela
