#pragma once

#include "DSP/ScopeTap.h"
#include "Editor/DisplayLevels.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

namespace tarnovela {

/// The De-Ess stage's spectrum from 1 to 20 kHz, in bands that rise at once and fall slowly.
class DeEssScope {
public:
    static constexpr int fftOrder = 11;
    static constexpr int sampleCount = 1 << fftOrder;
    static constexpr int bandCount = 56;
    using Samples = std::array<float, sampleCount>;
    using Bands = std::array<float, bandCount>;

    DeEssScope();

    /// Once a tick: the newest stretch of the stage's input and output into their bands.
    void capture(const dsp::ScopeTap& tap, double sampleRate);

    /// One stretch into one set of bands.
    void analyse(const Samples& samples, double sampleRate, Bands& bandsDb);

    Bands inputBands = silentLevelsDb<bandCount>();
    Bands outputBands = silentLevelsDb<bandCount>();

private:
    struct alignas(32) Buffers {
        Samples window{};
        Samples input{};
        Samples output{};
        std::array<float, 2 * sampleCount> transform{};
    };

    float bandLevel(int band, double binHz) const;

    juce::dsp::FFT fft{fftOrder};
    std::unique_ptr<Buffers> buffers = std::make_unique<Buffers>();
    float windowScale = 0.0f; ///< Turns a magnitude into the amplitude of a sine.
};

} // namespace tarnovela
