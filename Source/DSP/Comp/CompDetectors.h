#pragma once

#include "DSP/Block.h"
#include "DSP/Comp/CompCurves.h"
#include "DSP/Comp/CompSettings.h"
#include "DSP/Svf.h"

#include <vector>

namespace tarnovela::dsp::comp {

/// A straight glide that can be given a new target and length at any time.
struct LinearRamp {
    void jumpTo(float newValue) noexcept { *this = {.value = newValue, .target = newValue}; }

    void set(float newTarget, int steps) noexcept {
        value = remaining < 1 ? target : value + step;
        target = newTarget;
        remaining = steps;
        step = steps >= 1 ? (target - value) / static_cast<float>(steps) : 0.0f;
    }

    float next() noexcept {
        const float result = remaining < 0 ? target : value;
        --remaining;
        value += step;
        return result;
    }

    int remaining = -1;
    float value = 1.0f;
    float step = 0.0f;
    float target = 1.0f;
};

/// Measures the power of one short window after another, and glides to the gain that each one calls for.
class ClassicDetector {
public:
    void setSampleRate(double rate);
    void configure(const CompSettings& settings) noexcept;
    void restartAt(float startGain) noexcept;

    /// Heads for the gain that the curve gives at this level.
    void aimAt(float levelDb, const CompSettings& settings) noexcept;

    /// The gain for this frame. `levelDb` is renewed whenever a window ends.
    float next(const Frame& input, const CompSettings& settings, float& levelDb) noexcept;

private:
    void makeRmsWindow(int length) noexcept;
    void startWindow() noexcept;

    double sampleRate = defaultSampleRate;
    std::vector<float> window;
    int windowLength = 0;
    int windowPos = 0;
    std::array<double, maxChannels> sumSquares{};
    LinearRamp gain;
    int glideSamples = 0;
};

/// Follows the power sample by sample, behind a high-pass, and smooths the gain with an attack and a release.
class ModernDetector {
public:
    void setSampleRate(double rate) noexcept;
    void configure(const CompSettings& settings) noexcept;
    void restartAt(float startGain) noexcept;
    void assumeLevel(float levelDb) noexcept;
    void clearFilter() noexcept { sidechainFilter.reset(); }
    void clearLevel() noexcept;

    /// The gain for this frame. `levelDb` is renewed each time.
    float next(const Frame& input, int numChannels, const CompSettings& settings, float& levelDb) noexcept;

private:
    float nextPower(const Frame& input, int numChannels) noexcept;
    float nextHeldGrDb() noexcept;

    Svf sidechainFilter;
    Frame meanSquare{};
    float msCoeff = 0.0f, attackCoeff = 0.0f, releaseCoeff = 0.0f;
    float grDb = 0.0f;
    float heldGrDb = 0.0f;
    int lofiHoldSamples = 1, lofiCounter = 0;
};

} // namespace tarnovela::dsp::comp
