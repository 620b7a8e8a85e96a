#pragma once

#include "DSP/Formant/CepstralEnvelope.h"

namespace tarnovela::dsp {

/// Frame by frame, the gain for each bin that turns a spectrum's envelope into a shifted one of the same loudness.
class FormantFilter {
public:
    void prepare(int frameSize, int hop, double sampleRate);
    void reset() noexcept;

    /// After a gap, the next frame stands by itself instead of gliding from the last one.
    void interrupt() noexcept { envelopeValid = false; }

    /// The gains hold until the next call.
    std::span<const float> design(std::span<const float> power, double shiftSemitones) noexcept;

private:
    void followEnvelope(std::span<const float> power) noexcept;
    void computeGains(double shiftSemitones) noexcept;
    void keepLoudness(std::span<const float> power) noexcept;

    CepstralEnvelope envelope;
    std::vector<float> envelopeNow, envelopeSmoothed, envelopeWarped, gain;
    float envelopeCoef = 1.0f, loudnessCoef = 1.0f;
    float loudnessDb = 0.0f;
    bool envelopeValid = false;
};

} // namespace tarnovela::dsp
