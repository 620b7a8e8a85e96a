#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace tarnovela {

/// What the displays show for silence.
inline constexpr float floorDb = -100.0f;

/// A level that is not finite reads as silence too: JSON cannot carry it.
inline float toDb(float level) noexcept {
    constexpr float floorLevel = 1e-5f;
    return level > floorLevel && std::isfinite(level) ? 20.0f * std::log10(level) : floorDb;
}

template <std::size_t Size> constexpr std::array<float, Size> silentLevelsDb() noexcept {
    std::array<float, Size> levelsDb{};
    levelsDb.fill(floorDb);
    return levelsDb;
}

} // namespace tarnovela
