/*
 * Keeps recent audio in a circular buffer and copies it back out at a given age. `writePosition`
 * is the slot to be written next, so the newest sample lies just before it.
 */
#include "DSP/LatencyRing.h"

#include <algorithm>

namespace tarnovela::dsp {

void LatencyRing::prepare(int numChannels, int capacity) {
    buffer.setSize(numChannels, capacity);
    buffer.clear();
    writePosition = 0;
}

void LatencyRing::write(const juce::AudioBuffer<float>& block) noexcept { write(block, 0, block.getNumSamples()); }

void LatencyRing::delay(juce::AudioBuffer<float>& block, int delaySamples) noexcept {
    // A piece must not overwrite the samples that are to take its place.
    const int longestPiece = capacity() - delaySamples;
    // With a capacity of 100 and a delay of 60, pieces are 40 long. Once 40 samples are written,
    // the oldest one needed has age 100, the last still held.
    for (int start = 0; start < block.getNumSamples(); start += longestPiece) {
        const int count = std::min(longestPiece, block.getNumSamples() - start);
        write(block, start, count);

        const int slot = slotOf(count + delaySamples);
        const int beforeWrap = std::min(count, capacity() - slot);
        for (int channel = 0; channel < channelsSharedWith(block); ++channel) {
            block.copyFrom(channel, start, buffer, channel, slot, beforeWrap);
            block.copyFrom(channel, start + beforeWrap, buffer, channel, 0, count - beforeWrap);
        }
    }
}

// Channels that only one side has are left untouched.
int LatencyRing::channelsSharedWith(const juce::AudioBuffer<float>& block) const noexcept {
    return std::min(buffer.getNumChannels(), block.getNumChannels());
}

void LatencyRing::write(const juce::AudioBuffer<float>& block, int start, int count) noexcept {
    // A block longer than the ring goes round more than once, and only its newest samples remain.
    for (const int end = start + count; start < end;) {
        const int beforeWrap = std::min(end - start, capacity() - writePosition);
        for (int channel = 0; channel < channelsSharedWith(block); ++channel)
            buffer.copyFrom(channel, writePosition, block, channel, start, beforeWrap);
        writePosition = (writePosition + beforeWrap) % capacity();
        start += beforeWrap;
    }
}

} // namespace tarnovela::dsp
