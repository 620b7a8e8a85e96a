#pragma once

#include "DSP/Block.h"
#include "DSP/Svf.h"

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

    /// False when the input is not finite, after which the detector needs a reset. The reading is filled in place,
    /// which spares a copy of it on every sample.
    bool next(Frame input, int numChannels, Reading& reading) noexcept;

private:
    /// Both channels in lanes: the band's and then the high band's, or the slow and then the fast full-band powers.
    struct Powers {
        Float4 bands = 0.0f, full = 0.0f;
    };

    Float4 filtered(Double2 x) noexcept;

    SimpleSvf bandFilter, highFilter;
    Powers powers;
    Float4 bandCoefficients = 0.0f, fullCoefficients = 0.0f;
};

} // namespace tarnovela::dsp
