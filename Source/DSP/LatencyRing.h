#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnovela::dsp {

/// Keeps the input for as long as the chain delays it, so that the two can stand in for each other or be mixed.
struct LatencyRing {
    void prepare(int numChannels, int capacity);
    int capacity() const noexcept { return buffer.getNumSamples(); }

    /// Takes a block of any length.
    void write(const juce::AudioBuffer<float>& block) noexcept;

    /// Takes a block of any length and gives it back `delaySamples` later, which must be less than the capacity.
    void delay(juce::AudioBuffer<float>& block, int delaySamples) noexcept;

    /// The sample written `age` samples ago, from 1 for the newest up to the capacity.
    float read(int channel, int age) const noexcept { return buffer.getSample(channel, slotOf(age)); }

    juce::AudioBuffer<float> buffer;
    int writePosition = 0;

private:
    int slotOf(int age) const noexcept { return writePosition - age + (age > writePosition ? capacity() : 0); }
    int channelsSharedWith(const juce::AudioBuffer<float>& block) const noexcept;
    void write(const juce::AudioBuffer<float>& block, int start, int count) noexcept;
};

} // namespace tarnovela::dsp
