#pragma once

#include "DSP/Block.h"
#include "DSP/Svf.h"

#include <optional>

namespace tarnovela::dsp {

/// How much the voice sounds like an "s" (0..1), judged by how often it crosses zero.
class SibilanceMeter {
public:
    void prepare(double rate) noexcept;
    void reset() noexcept;
    float next(float mono) noexcept;

private:
    double sampleRate = 0.0;
    float rumbleCoefficient = 0.0f, rateCoefficient = 0.0f;
    float previous = 0.0f;
    float withoutRumble = 0.0f;
    float crossingsPerSample = 0.0f;
    bool wasNegative = false;
};

/// What the detector found in one of its two bands.
struct BandReading {
    /// −100 dB when there is too little signal to tell.
    float relativeLevelDb() const noexcept;

    Frame signal{};
    float ratio = 0.0f; ///< Of the band's power to that of the whole signal, in the channel where it is highest.
    float power = 0.0f;
};

/// Weighs the power around a frequency, and the power above it, against that of the whole signal. Being relative, the
/// result is the same for a whispered and for a belted "s".
class SibilanceDetector {
public:
    struct Reading {
        BandReading band, high;
    };

    /// The high-pass matches the shelf that acts on what it finds.
    static constexpr double highBandQ = 0.7071;

    void prepare(double sampleRate) noexcept;
    void tune(double frequencyHz, double q) noexcept;
    void reset() noexcept;

    /// Nothing when the input is not finite, after which the detector needs a reset.
    std::optional<Reading> next(const Frame& input, int numChannels) noexcept;

private:
    struct Powers {
        float band = 0.0f, high = 0.0f, fullSlow = 0.0f, fullFast = 0.0f;
    };

    SimpleSvf bandFilter, highFilter;
    std::array<Powers, maxChannels> powers{};
    float fastCoefficient = 0.0f, slowCoefficient = 0.0f;
};

} // namespace tarnovela::dsp
