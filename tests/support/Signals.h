#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace tarnovela::test {

using Signal = std::vector<float>;
using Audio = juce::AudioBuffer<float>;

inline constexpr double testRate = 48000.0;

int samplesIn(double seconds, double sampleRate = testRate);
double gainOf(double db);

Signal silence(double seconds, double sampleRate = testRate);
Signal impulse(double seconds, double sampleRate = testRate);
Signal sine(double frequencyHz, double peakDb, double seconds, double sampleRate = testRate);

/// White, and the same on every platform for the same seed.
Signal noise(double peakDb, double seconds, double sampleRate = testRate, std::uint32_t seed = 1);

/// A NaN and both infinities.
Signal notFinite();

/// Real speech, repeated or cut to the length asked for.
Signal speech(double seconds, double sampleRate = testRate);

Signal joined(std::initializer_list<Signal> signals);
Signal scaled(Signal signal, double db);

/// Later by `samples`, at the same length.
Signal delayed(Signal signal, int samples);

/// The same signal on every channel.
Audio toAudio(const Signal& signal, int numChannels = 2);
Audio toAudio(const Signal& left, const Signal& right);
Signal channelOf(const Audio& audio, int channel = 0);

/// Hands `audio` to `process(block, startSample)` as a host would, in blocks of at most `blockSize`.
template <typename Process> Audio inBlocks(Audio audio, int blockSize, Process&& process) {
    const juce::ScopedNoDenormals noDenormals;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize) {
        Audio block{audio.getArrayOfWritePointers(), audio.getNumChannels(), start,
                    std::min(blockSize, audio.getNumSamples() - start)};
        process(block, start);
    }
    return audio;
}

} // namespace tarnovela::test
