#pragma once

#include "DSP/Math.h"
#include "DSP/RealFft.h"

#include <optional>
#include <span>
#include <vector>

namespace tarnovela::dsp {

/// The smooth curve over the harmonics of a spectrum: the formants without the pitch.
class CepstralEnvelope {
public:
    /// `frameSize` is a power of two.
    void prepare(int frameSize, double rate);
    void reset() noexcept;

    /// Both hold frameSize / 2 + 1 bins. `envelope` receives the natural logarithm of the smoothed power.
    void analyse(const float* power, float* envelope) noexcept;

    float f0Hz = 0.0f; ///< The fundamental of the last frame; 0 when it had none.

private:
    int bins() const noexcept { return size / 2 + 1; }

    void takeLogarithm(std::span<const float> power) noexcept;
    /// Of the spectrum in `work`, in place.
    void computeCepstrum() noexcept;
    double findF0() const noexcept;
    void updateLifter(double periodSamples) noexcept;
    void smoothInto(std::span<float> envelope) noexcept;

    int size = 0;
    double sampleRate = defaultSampleRate;
    EvenFft fft;
    std::vector<float> work; ///< The first half of a spectrum, then of its cepstrum.
    std::vector<float> logSpectrum, lifter;
    std::optional<double> lifterQuefrency; ///< In samples.
};

} // namespace tarnovela::dsp
