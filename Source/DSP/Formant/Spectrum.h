#pragma once

#include "DSP/Lanes.h"

#include <span>
#include <vector>

namespace tarnovela::dsp {

/// Turns the natural logarithm of a power into decibels.
inline constexpr float dbPerLogPower = 4.3429446f;

/// The periodic form, whose overlapping copies add up to a constant.
void makeHannWindow(std::vector<float>& window, int length);

/// Straight up to 60 % of the limit, then bending towards it.
float softLimited(float db, float limitDb) noexcept;

/// `dbToGain(softLimited(db, limitDb))` for four bins at once.
Float4 softLimitedGain(Float4 db, Float4 limitDb) noexcept;

/// Stretches `source` along the frequency axis into `destination`, of the same size. A ratio above 1 moves it up.
void warpSpectrum(std::span<const float> source, double ratio, std::span<float> destination) noexcept;

} // namespace tarnovela::dsp
