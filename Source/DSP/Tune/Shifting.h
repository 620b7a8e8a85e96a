#pragma once

#include "DSP/Math.h"

#include <span>

namespace tarnovela::dsp {

/// One sample of each channel.
using ChannelSamples = std::span<float>;

/// The ratio for a shift of pitch or formants. Beyond five semitones either shifter would sound like an effect.
inline double shiftRatio(double semitones) noexcept { return semitonesToRatio(std::clamp(semitones, -5.0, 5.0)); }

/// What stands in for the period, in samples, while the sound has none.
constexpr double unvoicedPeriodAt(double sampleRate) noexcept { return sampleRate / 200.0; }

} // namespace tarnovela::dsp
