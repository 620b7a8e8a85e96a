#pragma once

#include "DSP/Math.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnovela::dsp {

/// For levels, amounts and mixes.
using Ramp = juce::SmoothedValue<float>;

/// For frequencies and Q values, which the ear hears in ratios.
using RatioRamp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;

/// Long enough not to click, and short enough to feel immediate.
inline constexpr double glideSeconds = 0.02;

/// Gives the ramps the usual length, and leaves each at its target.
template <typename... Ramps> void prepareGlides(double sampleRate, Ramps&... ramps) noexcept {
    (ramps.reset(sampleRate, glideSeconds), ...);
}

/// Jumps to the target, and returns it.
template <typename AnyRamp> float finishGlide(AnyRamp& ramp) noexcept {
    ramp.setCurrentAndTargetValue(ramp.getTargetValue());
    return ramp.getTargetValue();
}

inline bool restsAtZero(const Ramp& ramp) noexcept { return !ramp.isSmoothing() && ramp.getTargetValue() <= 0.0f; }

/// Moves at a fixed speed where a `Ramp` takes a fixed time, and stops exactly at its target.
struct SlewRamp {
    /// How long the way from 0 to 1 takes.
    void setDuration(double seconds, double sampleRate) noexcept { step = 1.0 / (seconds * sampleRate); }
    void jumpTo(double newValue) noexcept { value = target = newValue; }

    double next() noexcept { return value = movedTowards(value, target, step); }

    bool restsAtZero() const noexcept { return value == 0.0 && target == 0.0; }

    double step = 1.0;
    double value = 0.0;
    double target = 0.0;
};

} // namespace tarnovela::dsp
