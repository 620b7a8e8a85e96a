#pragma once

#include "DSP/Lanes.h"
#include "DSP/Math.h"

#include <array>

namespace tarnovela::dsp {

/// The flattest pass band that a second-order filter can have.
inline constexpr double butterworthQ = 0.70710678;

/// The integrator gain of a trapezoidal filter, with the frequency kept between 1 Hz and just under Nyquist.
inline double prewarpedGain(double frequencyHz, double sampleRate) noexcept {
    const double highestHz = 0.49 * sampleRate;
    const double cutoffHz = frequencyHz > highestHz ? highestHz : std::max(frequencyHz, 1.0);
    return std::tan(pi * cutoffHz / sampleRate);
}

/// The two integrators of a trapezoidal state-variable filter, for two channels. They stay stable and quiet however
/// fast the coefficients move.
struct SvfIntegrators {
    struct Outputs {
        double band, low;
    };

    void setCoefficients(double g, double k) noexcept {
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }

    void reset() noexcept { ic1eq = ic2eq = {}; }
    bool isFinite() const noexcept { return std::isfinite(ic1eq[0] + ic1eq[1] + ic2eq[0] + ic2eq[1]); }

    Outputs tick(double x, int channel) noexcept {
        double& state1 = ic1eq[channel];
        double& state2 = ic2eq[channel];
        const double drive = x - state2;
        const double band = a1 * state1 + a2 * drive;
        const double low = state2 + a2 * state1 + a3 * drive;
        state1 = 2.0 * band - state1;
        state2 = 2.0 * low - state2;
        return {band, low};
    }

    double a1 = 1.0, a2 = 0.0, a3 = 0.0;
    std::array<double, maxChannels> ic1eq{}, ic2eq{};
};

/// A state-variable filter for detectors: the caller takes the outputs it needs.
struct SimpleSvf {
    struct Outputs {
        double low, normalisedBand, high;
    };

    void reset() noexcept { integrators.reset(); }
    void setFrequencyQ(double frequencyHz, double newQ) noexcept {
        setFrequencyQ(frequencyHz, newQ, prewarpedGain(frequencyHz, sampleRate));
    }

    /// With the prewarped gain of that frequency already worked out, as filters tuned together can share it.
    void setFrequencyQ(double frequencyHz, double newQ, double prewarped) noexcept;

    Outputs tick(double x, int channel) noexcept {
        const auto [band, low] = integrators.tick(x, channel);
        return {low, k * band, x - k * band - low};
    }

    double sampleRate = defaultSampleRate;
    double frequency = 1000.0;
    double q = 0.7071;
    double k = 1.0 / 0.7071;
    SvfIntegrators integrators;
};

/// One equaliser section for two channels.
struct Svf {
    enum class Type { highPass, bell, lowShelf, highShelf };

    void reset() noexcept { integrators.reset(); }
    void setFrequencyQ(double frequencyHz, double newQ) noexcept {
        setFrequencyQ(frequencyHz, newQ, prewarpedGain(frequencyHz, sampleRate));
    }

    /// With the prewarped gain of that frequency already worked out, as filters tuned together can share it.
    void setFrequencyQ(double frequencyHz, double newQ, double prewarped) noexcept;

    /// For a bell or a shelf.
    void setGainDb(double gainDb) noexcept;

    /// `setFrequencyQ` and `setGainDb` together, with the coefficients worked out once.
    void setFrequencyQGainDb(double frequencyHz, double newQ, double gainDb) noexcept;

    /// Call after changing `type` or `amplitude`.
    void updateCoefficients() noexcept;

    double tick(double x, int channel) noexcept {
        const auto [band, low] = integrators.tick(x, channel);
        return m0 * x + m1 * band + m2 * low;
    }

    Type type = Type::highPass;
    double sampleRate = 44100.0;
    double frequency = 1000.0;
    double q = 0.7071;
    double g = 0.0;
    double k = 1.0 / 0.7071;
    double amplitude = 1.0; ///< 10^(gain in dB / 40); 1 is flat.
    double m0 = 1.0, m1 = 0.0, m2 = 0.0;
    SvfIntegrators integrators;
};

/// `SvfIntegrators` with both channels in the lanes of a vector, for a run in which the coefficients stay put. Its
/// rounding is that of `SvfIntegrators`, channel by channel.
struct StereoIntegrators {
    struct Outputs {
        Double2 band, low;
    };

    explicit StereoIntegrators(const SvfIntegrators& integrators) noexcept
        : a1(integrators.a1), a2(integrators.a2), a3(integrators.a3),
          state1{Double2::load_unaligned(integrators.ic1eq.data())},
          state2{Double2::load_unaligned(integrators.ic2eq.data())} {}

    void storeStates(SvfIntegrators& integrators) const noexcept {
        state1.store_unaligned(integrators.ic1eq.data());
        state2.store_unaligned(integrators.ic2eq.data());
    }

    Outputs step(Double2 x) noexcept {
        const Double2 drive = x - state2;
        const Double2 band = a1 * state1 + a2 * drive;
        const Double2 low = state2 + a2 * state1 + a3 * drive;
        state1 = 2.0 * band - state1;
        state2 = 2.0 * low - state2;
        return {band, low};
    }

    Double2 a1, a2, a3, state1, state2;
};

/// An `Svf` with both channels in the lanes of a vector, for a run in which its coefficients stay put.
struct StereoSvf {
    explicit StereoSvf(const Svf& filter) noexcept
        : integrators{filter.integrators}, m0(filter.m0), m1(filter.m1), m2(filter.m2) {}

    void storeStates(Svf& filter) const noexcept { integrators.storeStates(filter.integrators); }

    Double2 tick(Double2 x) noexcept {
        const auto [band, low] = integrators.step(x);
        return m0 * x + m1 * band + m2 * low;
    }

    StereoIntegrators integrators;
    Double2 m0, m1, m2;
};

} // namespace tarnovela::dsp
