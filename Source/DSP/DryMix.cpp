/*
 * Blends processed audio with a delayed copy of its input. captureDry has to store a block before
 * apply is called for it, since apply counts the age of each dry sample back from the end of that
 * block. The mix and latency of the last call are kept as the starting points of the next glide.
 */
#include "DSP/DryMix.h"

#include <algorithm>

namespace tarnovela::dsp {
namespace {

constexpr float fullyWet = 0.9999f;

} // namespace

void DryMix::prepare(int numChannels, int capacity, float mix, int latencySamples) {
    dryDelay.prepare(numChannels, capacity);
    previousMix = mix;
    lastDryLatency = latencySamples;
}

/// Even a block too long to be blended goes in, so that the blocks after it meet their own input.
void DryMix::captureDry(const juce::AudioBuffer<float>& block) noexcept { dryDelay.write(block); }

bool DryMix::apply(juce::AudioBuffer<float>& block, float mix, int latencySamples) noexcept {
    // The block's first sample reads furthest back, and a change of latency reads at both delays:
    // 512 samples with latencies of 60 and 100 need 612.
    const int oldestAge = block.getNumSamples() + std::max(latencySamples, lastDryLatency);
    bool blended = false;
    if (canHold(block) && oldestAge <= dryDelay.capacity()) {
        blended = mix < fullyWet || previousMix < fullyWet;
        if (blended)
            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                blend(block, channel, mix, latencySamples);
        // Updated only after blend, which still needs the old latency for its crossfade.
        lastDryLatency = latencySamples;
    }
    previousMix = mix;
    return blended;
}

bool DryMix::canHold(const juce::AudioBuffer<float>& block) const noexcept {
    return block.getNumSamples() < dryDelay.capacity() / 2 &&
           block.getNumChannels() <= dryDelay.buffer.getNumChannels();
}

void DryMix::blend(juce::AudioBuffer<float>& block, int channel, float mix, int latencySamples) const noexcept {
    const int count = block.getNumSamples();
    const float step = (mix - previousMix) / static_cast<float>(std::max(count, 1));
    float* samples = block.getWritePointer(channel);

    float wetShare = previousMix;
    for (int i = 0; i < count; ++i) {
        // Stepping before use makes the last sample land on the new mix: from 0 to 1 over four
        // samples gives 0.25, 0.5, 0.75 and 1.
        wetShare += step;
        float dry = dryDelay.read(channel, count - i + latencySamples);
        if (latencySamples != lastDryLatency) {
            const float oldDry = dryDelay.read(channel, count - i + lastDryLatency);
            dry = oldDry + static_cast<float>(i + 1) / static_cast<float>(count) * (dry - oldDry);
        }
        samples[i] = wetShare * samples[i] + (1.0f - wetShare) * dry;
    }
}

} // namespace tarnovela::dsp
