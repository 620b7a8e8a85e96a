#pragma once

#include "DSP/Math.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

namespace tarnovela::dsp {

/// A work buffer that can take its samples up to four times the rate and back. The trip lasts a whole number of
/// samples, so a plain delay can stand in for it.
class OversampledBuffer {
public:
    static constexpr int factor = 4;

    void prepare(int numChannels, int maxSamples) {
        samples.setSize(numChannels, maxSamples);
        oversampler = makeOversampler(numChannels, maxSamples);
    }

    void reset() noexcept { oversampler->reset(); }
    int latencySamples() const noexcept { return roundToInt(oversampler->getLatencyInSamples()); }
    float& at(int channel, int index) noexcept { return samples.getWritePointer(channel)[index]; }

    /// `shape` works in place on the block at the high rate.
    template <typename Shape> void roundTrip(int numChannels, int numSamples, Shape&& shape) noexcept {
        auto block =
            juce::dsp::AudioBlock<float>{samples}.getSubsetChannelBlock(0, numChannels).getSubBlock(0, numSamples);
        shape(oversampler->processSamplesUp(block));
        oversampler->processSamplesDown(block);
    }

private:
    using Oversampler = juce::dsp::Oversampling<float>;

    static std::unique_ptr<Oversampler> makeOversampler(int numChannels, int maxSamples) {
        constexpr int stages = 2;
        constexpr bool maximumQuality = true, integerLatency = true;
        auto made = std::make_unique<Oversampler>(numChannels, stages, Oversampler::filterHalfBandPolyphaseIIR,
                                                  maximumQuality, integerLatency);
        made->initProcessing(maxSamples);
        return made;
    }

    juce::AudioBuffer<float> samples;
    std::unique_ptr<Oversampler> oversampler;
};

} // namespace tarnovela::dsp
