#pragma once

#include "DSP/Math.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace tarnovela::dsp {

/// One sample of each channel.
using Frame = std::array<float, maxChannels>;

/// The part of a buffer that an engine works on, in place.
struct Block {
    Block(float* const* channelData, int channelCount, int sampleCount) noexcept
        : numChannels{std::min(channelCount, maxChannels)}, numSamples{sampleCount} {
        std::copy_n(channelData, numChannels, channels.begin());
    }

    explicit Block(juce::AudioBuffer<float>& buffer, int channelLimit = maxChannels) noexcept
        : Block{buffer.getArrayOfWritePointers(), std::min(buffer.getNumChannels(), channelLimit),
                buffer.getNumSamples()} {}

    bool isEmpty() const noexcept { return numChannels <= 0 || numSamples <= 0; }

    float& at(int channel, int index) const noexcept { return channels[channel][index]; }

    /// A mono sample appears on both sides.
    Frame frame(int index) const noexcept { return {at(0, index), at(numChannels - 1, index)}; }

    float mono(int index) const noexcept {
        return numChannels > 1 ? (at(0, index) + at(1, index)) * 0.5f : at(0, index);
    }

    /// The same samples as a buffer, which allocates nothing.
    juce::AudioBuffer<float> asBuffer() const noexcept { return {channels.data(), numChannels, numSamples}; }

    /// Hosts may send more samples than they announced, and so more than an engine's work buffers hold.
    template <typename Process> void inChunks(int chunkSize, Process&& process) const noexcept {
        for (int start = 0; start < numSamples; start += chunkSize) {
            Block chunk{channels.data(), numChannels, std::min(chunkSize, numSamples - start)};
            for (int channel = 0; channel < numChannels; ++channel) chunk.channels[channel] += start;
            process(chunk);
        }
    }

    std::array<float*, maxChannels> channels{};
    int numChannels;
    int numSamples;
};

} // namespace tarnovela::dsp
