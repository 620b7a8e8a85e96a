#pragma once

#include "DSP/Svf.h"

namespace tarnovela::dsp {

struct SvfCoefficients {
    double g = 0.0;        ///< The prewarped gain of the integrators.
    double R = 0.70710678; ///< The damping, 0.5 / Q.
    double h = 1.0;
};

inline SvfCoefficients designDampedSvf(double frequencyHz, double damping, double sampleRate) noexcept {
    const double g = prewarpedGain(frequencyHz, sampleRate);
    return {g, damping, 1.0 / (1.0 + 2.0 * damping * g + g * g)};
}

inline SvfCoefficients designSvf(double frequencyHz, double q, double sampleRate) noexcept {
    constexpr double lowestQ = 0.02;
    return designDampedSvf(frequencyHz, 0.5 / std::max(q, lowestQ), sampleRate);
}

/// A second-order state-variable filter for one channel, or for several side by side in the lanes of a vector.
template <typename Real> struct BasicSvfSection {
    struct Outputs {
        Real hp, bp, lp;
    };

    void reset() noexcept { s1 = s2 = Real(0.0); }

    Outputs tick(Real x) noexcept {
        const auto [g, R, h] = coefficients;
        const Real hp = (x - (2.0 * R + g) * s1 - s2) * h;
        const Real bp = g * hp + s1;
        s1 = bp + g * hp;
        const Real lp = g * bp + s2;
        s2 = lp + g * bp;
        return {hp, bp, lp};
    }

    Real lowPass(Real x) noexcept { return tick(x).lp; }
    Real highPass(Real x) noexcept { return tick(x).hp; }
    Real allPass(Real x) noexcept { return x - 4.0 * coefficients.R * tick(x).bp; }

    /// With a gain of 1 at the centre.
    Real bandPass(Real x) noexcept { return 2.0 * coefficients.R * tick(x).bp; }

    SvfCoefficients coefficients;
    Real s1 = Real(0.0), s2 = Real(0.0);
};

using SvfSection = BasicSvfSection<double>;

/// A fourth-order Butterworth filter for one channel. Use it as a low-pass or as a high-pass, not as both.
struct ButterworthFilter {
    static constexpr std::array dampings{0.9238795327608607, 0.3826834337933474};

    void setCutoff(double frequencyHz, double sampleRate) noexcept {
        first.coefficients = designDampedSvf(frequencyHz, dampings[0], sampleRate);
        second.coefficients = designDampedSvf(frequencyHz, dampings[1], sampleRate);
    }

    void reset() noexcept {
        first.reset();
        second.reset();
    }

    double lowPass(double x) noexcept { return second.lowPass(first.lowPass(x)); }
    double highPass(double x) noexcept { return second.highPass(first.highPass(x)); }

    double largestState() const noexcept {
        return std::max({std::abs(first.s1), std::abs(first.s2), std::abs(second.s1), std::abs(second.s2)});
    }

    SvfSection first, second;
};

} // namespace tarnovela::dsp
