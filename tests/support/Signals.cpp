/*
 * Makes the signals that tests feed in, and copies them into audio buffers and back. The timed
 * generators take their length from silence and fill it in place. The functions that alter a
 * signal return a new one, so calls can be nested.
 */
#include "support/Signals.h"

#include "host/Voice.h"

#include <cmath>
#include <numbers>
#include <random>

namespace tarnovela::test {

// Rounds to the nearest sample, so a product that falls a hair below 441 still gives 441, not 440.
int samplesIn(double seconds, double sampleRate) { return static_cast<int>(std::lround(seconds * sampleRate)); }

double gainOf(double db) { return std::pow(10.0, db / 20.0); }

Signal silence(double seconds, double sampleRate) { return Signal(samplesIn(seconds, sampleRate)); }

Signal impulse(double seconds, double sampleRate) {
    Signal signal = silence(seconds, sampleRate);
    // Needs a length of at least one sample, as an empty signal has no front.
    signal.front() = 1.0f;
    return signal;
}

Signal sine(double frequencyHz, double peakDb, double seconds, double sampleRate) {
    Signal signal = silence(seconds, sampleRate);
    const double peak = gainOf(peakDb);
    const double step = 2.0 * std::numbers::pi * frequencyHz / sampleRate;
    for (int i = 0; float& sample : signal) sample = static_cast<float>(peak * std::sin(step * i++));
    return signal;
}

Signal noise(double peakDb, double seconds, double sampleRate, std::uint32_t seed) {
    Signal signal = silence(seconds, sampleRate);
    const double peak = gainOf(peakDb);
    // The standard fixes this generator's sequence but not that of its distributions, so the
    // scaling is done by hand. A draw of 0 becomes −peak, and the largest becomes +peak.
    std::mt19937 random{seed};
    for (float& sample : signal)
        sample = static_cast<float>(peak * (2.0 * static_cast<double>(random()) / std::mt19937::max() - 1.0));
    return signal;
}

Signal notFinite() {
    using Limits = std::numeric_limits<float>;
    return {Limits::quiet_NaN(), Limits::infinity(), -Limits::infinity()};
}

Signal speech(double seconds, double sampleRate) {
    const Signal voice = channelOf(host::loadVoice(sampleRate));
    Signal signal = silence(seconds, sampleRate);
    // Starts over at the voice's end: with 3 samples of voice, a signal of 5 takes 0, 1, 2, 0, 1.
    for (std::size_t i = 0; i < signal.size(); ++i) signal[i] = voice[i % voice.size()];
    return signal;
}

Signal joined(std::initializer_list<Signal> signals) {
    Signal result;
    for (const Signal& signal : signals) result.insert(result.end(), signal.begin(), signal.end());
    return result;
}

Signal scaled(Signal signal, double db) {
    const auto gain = static_cast<float>(gainOf(db));
    for (float& sample : signal) sample *= gain;
    return signal;
}

Signal delayed(Signal signal, int samples) {
    const std::size_t length = signal.size();
    signal.insert(signal.begin(), samples, 0.0f);
    // Cuts off what was pushed past the end: 1, 2, 3 delayed by one becomes 0, 1, 2.
    signal.resize(length);
    return signal;
}

Audio toAudio(const Signal& signal, int numChannels) {
    Audio audio{numChannels, static_cast<int>(signal.size())};
    for (int channel = 0; channel < numChannels; ++channel)
        audio.copyFrom(channel, 0, signal.data(), audio.getNumSamples());
    return audio;
}

Audio toAudio(const Signal& left, const Signal& right) {
    // The default of two channels makes room for the right one. The left sets the length, so the
    // right must be at least as long.
    Audio audio = toAudio(left);
    audio.copyFrom(1, 0, right.data(), audio.getNumSamples());
    return audio;
}

Signal channelOf(const Audio& audio, int channel) {
    const float* samples = audio.getReadPointer(channel);
    return {samples, samples + audio.getNumSamples()};
}

} // namespace tarnovela::test
