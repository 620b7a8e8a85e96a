#pragma once

#include "DSP/Lanes.h"
#include "DSP/Svf.h"

namespace tarnovela::dsp {

/// `Gain` is a vector where filters side by side have frequencies of their own.
template <typename Gain> struct BasicSvfCoefficients {
    Gain g = Gain(0.0);    ///< The prewarped gain of the integrators.
    double R = 0.70710678; ///< The damping, 0.5 / Q.
    Gain h = Gain(1.0);
};

using SvfCoefficients = BasicSvfCoefficients<double>;

inline SvfCoefficients designDampedSvf(double frequencyHz, double damping, double sampleRate) noexcept {
    const double g = prewarpedGain(frequencyHz, sampleRate);
    return {g, damping, 1.0 / (1.0 + 2.0 * damping * g + g * g)};
}

/// The same for two frequencies at once, with the same arithmetic in each lane.
inline BasicSvfCoefficients<Double2> designDampedSvf(Double2 frequencyHz, double damping, double sampleRate) noexcept {
    const double highestHz = 0.49 * sampleRate;
    const Double2 cutoffHz =
        xsimd::select(frequencyHz > highestHz, Double2(highestHz), xsimd::max(frequencyHz, Double2(1.0)));
    const Double2 g = xsimd::tan(pi * cutoffHz / sampleRate);
    return {g, damping, 1.0 / (1.0 + 2.0 * damping * g + g * g)};
}

template <typename Frequency> auto designSvf(Frequency frequencyHz, double q, double sampleRate) noexcept {
    constexpr double lowestQ = 0.02;
    return designDampedSvf(frequencyHz, 0.5 / std::max(q, lowestQ), sampleRate);
}

/// A second-order state-variable filter for one channel, or for several side by side in the lanes of a vector.
template <typename Real, typename Gain = double> struct BasicSvfSection {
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
    /// The same as `x − 4R · bp` of `tick`, rearranged so that the input reaches the output in two steps and the rest
    /// waits for nobody: in a chain of all-passes inside a feedback loop, those steps are what each sample waits for.
    Real allPass(Real x) noexcept {
        const auto [g, R, h] = coefficients;
        const Gain gh = g * h;
        const Real bp = gh * x + (s1 - gh * ((2.0 * R + g) * s1 + s2));
        s2 = s2 + 2.0 * g * bp;
        s1 = 2.0 * bp - s1;
        return x - 4.0 * R * bp;
    }

    /// With a gain of 1 at the centre.
    Real bandPass(Real x) noexcept { return 2.0 * coefficients.R * tick(x).bp; }

    BasicSvfCoefficients<Gain> coefficients;
    Real s1 = Real(0.0), s2 = Real(0.0);
};

using SvfSection = BasicSvfSection<double>;

/// A fourth-order Butterworth filter for one channel, or for several side by side. Use it as a low-pass or as a
/// high-pass, not as both.
template <typename Real> struct BasicButterworthFilter {
    static constexpr std::array dampings{0.9238795327608607, 0.3826834337933474};

    void setCutoff(double frequencyHz, double sampleRate) noexcept {
        first.coefficients = designDampedSvf(frequencyHz, dampings[0], sampleRate);
        second.coefficients = designDampedSvf(frequencyHz, dampings[1], sampleRate);
    }

    void reset() noexcept {
        first.reset();
        second.reset();
    }

    Real lowPass(Real x) noexcept { return second.lowPass(first.lowPass(x)); }
    Real highPass(Real x) noexcept { return second.highPass(first.highPass(x)); }

    Real largestState() const noexcept {
        using std::abs, std::max;
        return max(max(abs(first.s1), abs(first.s2)), max(abs(second.s1), abs(second.s2)));
    }

    BasicSvfSection<Real> first, second;
};

using ButterworthFilter = BasicButterworthFilter<double>;

} // namespace tarnovela::dsp
