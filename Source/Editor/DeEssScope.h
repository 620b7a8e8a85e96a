#pragma once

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

    Samples& inputSamples() noexcept { return buffers->input; }
    Samples& outputSamples() noexcept { return buffers->output; }

    /// Once a tick for each of the two sets of bands.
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
