#pragma once

#include "DSP/Svf.h"

namespace tarnovela::dsp {

/// The coefficient with which a one-pole covers 63 % of a step in `seconds`.
inline double onePoleCoefficient(double seconds, double sampleRate) noexcept {
    return 1.0 - std::exp(-1.0 / (seconds * sampleRate));
}

/// The same, for a one-pole that runs in single precision.
inline float followCoefficient(double seconds, double sampleRate) noexcept {
    return static_cast<float>(onePoleCoefficient(seconds, sampleRate));
}

/// The factor per sample with which a value falls to 37 % in `seconds`.
inline float decayCoefficient(double seconds, double sampleRate) noexcept {
    return static_cast<float>(std::exp(-1.0 / (seconds * sampleRate)));
}

/// The coefficient with which a one-pole comes within −60 dB of a step in `seconds`.
inline double settlingCoefficient(double seconds, double sampleRate) noexcept {
    return 1.0 - std::pow(0.001, 1.0 / std::max(1.0, seconds * sampleRate));
}

/// Glides towards whatever it is given.
struct OnePole {
    double next(double target) noexcept { return value += (target - value) * coefficient; }

    double coefficient = 1.0;
    double value = 0.0;
};

/// A one-pole that keeps its target, for a control that is set once per block.
struct Glide {
    double next() noexcept { return value += (target - value) * coefficient; }
    void snap() noexcept { value = target; }

    /// Rounding stops it a hair short of its target.
    bool isAtRest() const noexcept { return Glide{*this}.next() == value; }

    double coefficient = 1.0;
    double value = 0.0;
    double target = 0.0;
};

/// Says whether any of them has moved. They go side by side, because each step of one has to wait for its last.
template <std::size_t Count> bool advanceGlides(const std::array<Glide*, Count>& glides, int numSamples) noexcept {
    if (std::ranges::all_of(glides, &Glide::isAtRest)) return false;
    for (int i = 0; i < numSamples; ++i)
        for (Glide* glide : glides) glide->next();
    return true;
}

/// A one-pole that rises at one speed and falls at another.
struct EnvelopeFollower {
    void setTimes(double attackSeconds, double releaseSeconds, double sampleRate) noexcept {
        attack = onePoleCoefficient(attackSeconds, sampleRate);
        release = onePoleCoefficient(releaseSeconds, sampleRate);
    }

    double next(double level) noexcept { return value += (level - value) * (level > value ? attack : release); }

    double attack = 1.0;
    double release = 1.0;
    double value = 0.0;
};

/// A trapezoidal first-order filter for audio: its corner lies where it is asked for, right up to Nyquist. `Real` may
/// be a vector, for channels side by side.
template <typename Real> struct BasicFirstOrderFilter {
    void setCutoff(double frequencyHz, double sampleRate) noexcept {
        const double g = prewarpedGain(frequencyHz, sampleRate);
        gain = g / (1.0 + g);
    }

    void reset() noexcept { state = Real(0.0); }

    Real lowPass(Real x) noexcept {
        const Real v = (x - state) * gain;
        const Real low = v + state;
        state = low + v;
        return low;
    }

    Real highPass(Real x) noexcept { return x - lowPass(x); }

    double gain = 0.0;
    Real state = Real(0.0);
};

using FirstOrderFilter = BasicFirstOrderFilter<double>;

} // namespace tarnovela::dsp
