#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tarnovela::dsp {

inline constexpr double pi = std::numbers::pi;
inline constexpr double twoPi = 2.0 * std::numbers::pi;

inline constexpr double defaultSampleRate = 48000.0;
inline constexpr int maxChannels = 2;

/// Hosts have been known to prepare with a rate of 0. An infinite one would size every ring without end.
constexpr double usableSampleRate(double sampleRate) noexcept {
    return sampleRate > 0.0 && sampleRate <= std::numeric_limits<double>::max() ? sampleRate : defaultSampleRate;
}

constexpr int usableChannelCount(int numChannels) noexcept { return std::clamp(numChannels, 1, maxChannels); }

/// To the nearest integer, a half going away from zero.
template <typename Real> int roundToInt(Real x) noexcept { return static_cast<int>(std::lround(x)); }

template <typename Real> int ceilToInt(Real x) noexcept { return static_cast<int>(std::ceil(x)); }

/// x − floor(x), so 0..1 also for a negative x.
template <typename Real> Real frac(Real x) noexcept { return x - std::floor(x); }

template <typename Real> Real finiteOr(Real x, Real fallback) noexcept { return std::isfinite(x) ? x : fallback; }

/// A value that is not finite gives way to the fallback.
template <typename Real> Real clampedOr(Real x, Real lowest, Real highest, Real fallback) noexcept {
    return std::clamp(finiteOr(x, fallback), lowest, highest);
}

template <typename Real> constexpr Real clampToUnit(Real x) noexcept { return std::clamp(x, Real{0}, Real{1}); }

/// Stops exactly at the target.
constexpr double movedTowards(double value, double target, double largestStep) noexcept {
    return value < target ? std::min(value + largestStep, target) : std::max(value - largestStep, target);
}

/// An index beyond either end gives the row at that end.
template <typename Table> constexpr auto rowAt(const Table& table, int index) noexcept {
    return table[std::clamp(index, 0, static_cast<int>(table.size()) - 1)];
}

constexpr float oneIf(bool condition) noexcept { return condition ? 1.0f : 0.0f; }

template <typename Real> constexpr Real crossfade(Real from, Real to, Real share) noexcept {
    return from + (to - from) * share;
}

/// Rises from 0 to 1 as x does, without a corner at either end.
template <typename Real> constexpr Real smoothStep(Real x) noexcept {
    const Real c = clampToUnit(x);
    return c * c * (3 - 2 * c);
}

constexpr double msToSamples(double ms, double sampleRate) noexcept { return ms * 0.001 * sampleRate; }

inline constexpr float displayFloorDb = -100.0f;

/// A level for a display. Whatever lies below the floor reads as the floor, and so does a NaN.
inline float toDb(float level) noexcept { return level > 1e-5f ? 20.0f * std::log10(level) : displayFloorDb; }

/// Exactly 1 at 0 dB, so that an untouched control changes no bit.
inline float dbToGain(float db) noexcept {
    constexpr double nepersPerDb = 0.11512925464970228;
    return db == 0.0f ? 1.0f : static_cast<float>(std::exp(static_cast<double>(db) * nepersPerDb));
}

inline double dbToGain(double db) noexcept { return std::pow(10.0, db / 20.0); }

inline double semitonesToRatio(double semitones) noexcept { return std::exp2(semitones / 12.0); }

} // namespace tarnovela::dsp
