#pragma once

#include "DSP/Block.h"
#include "DSP/EqSettings.h"
#include "DSP/Ramps.h"
#include "DSP/Svf.h"

namespace tarnovela::dsp {

/// A fourth-order Butterworth high-pass whose corner can be made to ring or to sag.
struct EqLowCut {
    void prepare(double sampleRate) noexcept;
    void setTargets(float frequencyHz, float newResonanceDb) noexcept;
    void snapToTargets() noexcept;
    void process(const Block& block) noexcept;
    void tune(float frequencyHz, float newResonanceDb) noexcept;

    Svf first, second;
    RatioRamp frequency;
    Ramp resonanceDb;
    float tunedResonanceDb = 0.0f;
    double resonanceGain = 1.0; ///< Of `tunedResonanceDb`.
};

/// One shelf or bell whose controls glide.
struct EqBand {
    explicit EqBand(Svf::Type type) noexcept { filter.type = type; }

    void prepare(double sampleRate) noexcept;
    void setTargets(const EqBandSettings& band) noexcept;
    void snapToTargets() noexcept;
    void process(const Block& block) noexcept;

    Svf filter;
    RatioRamp frequency, q;
    Ramp gainDb;
};

/// A low cut, a low shelf, a bell and two high shelves in series. Once it has faded out it leaves every bit alone.
class VocalEq {
public:
    void prepare(double sampleRate, int maxBlockSize, int numChannels);
    void setSettings(const EqSettings& newSettings) noexcept;
    void process(juce::AudioBuffer<float>& buffer) noexcept;

    /// One chunk, of no more samples and channels than were prepared for.
    void process(float* const* channels, int numChannels, int numSamples) noexcept;

private:
    void snapToTargets() noexcept;
    void clearFilterStates() noexcept;
    void wake() noexcept;
    bool glides() const noexcept;
    void filterStereoAtRest(const Block& block) noexcept;
    void filter(const Block& block) noexcept;
    void filterAndFade(const Block& block) noexcept;

    EqSettings settings;
    EqLowCut lowCut;
    std::array<EqBand, 4> bands{EqBand{Svf::Type::lowShelf}, EqBand{Svf::Type::bell}, EqBand{Svf::Type::highShelf},
                                EqBand{Svf::Type::highShelf}};
    Ramp onRamp;
    juce::AudioBuffer<float> dry;
    bool idle = false;
};

} // namespace tarnovela::dsp
