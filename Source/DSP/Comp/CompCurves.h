#pragma once

#include <algorithm>
#include <cmath>

namespace tarnovela::dsp::comp {

inline constexpr float silenceDb = -120.0f;

inline float powerToDb(double power) noexcept {
    return power <= 1e-12 ? silenceDb : static_cast<float>(10.0 * std::log10(power));
}

/// 10^(dB/20), with the factor ln(10)/20 rounded to the nearest double.
inline float gainOfDb(float db) noexcept { return static_cast<float>(std::exp(db * 0.11512925464970229)); }

inline float amplitudeToDb(float amplitude) noexcept {
    return amplitude <= 1e-6f ? silenceDb : 20.0f * std::log10(amplitude);
}

/// Decibels out per decibel in, above the threshold. The top of the ratio's range stands for infinity.
constexpr float slopeOf(float ratio) noexcept { return ratio >= 99.5f ? 0.0f : 1.0f / std::max(1.0f, ratio); }

/// The output level for a steady input level.
inline float staticCurveDb(float levelDb, float thresholdDb, float ratio, float kneeDb) noexcept {
    const float slope = slopeOf(ratio);
    const float overDb = levelDb - thresholdDb;
    if (kneeDb > 0.0f && 2.0f * std::abs(overDb) <= kneeDb) {
        const float intoKneeDb = overDb + kneeDb / 2.0f;
        return levelDb + (slope - 1.0f) * (intoKneeDb * intoKneeDb) / (2.0f * kneeDb);
    }
    return overDb <= 0.0f ? levelDb : thresholdDb + overDb * slope;
}

/// Half of what a full-scale signal loses, since a voice spends its time well below full scale.
constexpr float compAutoMakeupDb(float thresholdDb, float ratio) noexcept {
    return -0.5f * (thresholdDb - thresholdDb * slopeOf(ratio));
}

} // namespace tarnovela::dsp::comp
