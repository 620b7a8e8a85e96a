#pragma once

#include "DSP/LatencyRing.h"

namespace tarnovela::dsp {

/// Blends the chain's output with its input, held back by the chain's latency so that the two do not comb.
class DryMix {
public:
    void prepare(int numChannels, int capacity, float mix, int latencySamples);

    /// Call with the block as it enters the chain.
    void captureDry(const juce::AudioBuffer<float>& block) noexcept;

    /// Call with the same block as it leaves. A new mix or latency is reached over the length of the block. A block too
    /// long for the ring stays fully processed. True if the block was blended.
    bool apply(juce::AudioBuffer<float>& block, float mix, int latencySamples) noexcept;

private:
    bool canHold(const juce::AudioBuffer<float>& block) const noexcept;
    void blend(juce::AudioBuffer<float>& block, int channel, float mix, int latencySamples) const noexcept;

    LatencyRing dryDelay;
    float previousMix = 1.0f;
    int lastDryLatency = 0;
};

} // namespace tarnovela::dsp
