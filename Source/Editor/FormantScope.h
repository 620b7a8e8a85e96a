#pragma once

#include "DSP/Formant/CepstralEnvelope.h"
#include "DSP/ScopeTap.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

namespace tarnovela {

/// The Formant stage's picture of the voice, from 100 Hz to 8 kHz. Levels are in dB, a full-scale sine reading 0.
class FormantScope {
public:
    static constexpr int pointCount = 96;
    using Curve = std::array<float, pointCount>;

    /// Once a tick.
    void analyse(const dsp::ScopeTap& tap, double sampleRate);

    /// The strongest peaks of an envelope in Hz, ascending.
    static std::vector<float> formantsOf(const Curve& envelopeDb);

    Curve inputEnvelope{};
    Curve outputEnvelope{};
    Curve spectrum{};             ///< Of the output.
    std::vector<float> harmonics; ///< The output's level at each multiple of the fundamental.
    std::vector<float> formants;  ///< Of the input.
    float fundamentalHz = 0.0f;   ///< Of the input; 0 when it has none.

private:
    /// The stage's input or its output.
    struct Side {
        void prepare(int size);

        std::vector<float> samples, power, logEnvelope;
    };

    void prepare(double sampleRate);
    void spectrumOf(const std::vector<float>& samples, std::vector<float>& power);
    void followEnvelope(const Side& side, bool voiced, Curve& envelopeDb) const;
    void measureSpectrum(bool voiced);
    void measureHarmonics();
    void findFormants(bool voiced);

    float binOf(float frequencyHz) const noexcept;
    float envelopeDbAt(const Side& side, float frequencyHz) const noexcept;
    float outputPeakDb(int firstBin, int lastBin) const noexcept;

    double preparedRate = 0.0;
    int fftSize = 2048;
    float windowGainDb = 0.0f;
    std::unique_ptr<juce::dsp::FFT> fft;
    dsp::CepstralEnvelope estimator;
    std::vector<float> window, fftBuffer;
    Side input, output;
};

} // namespace tarnovela
