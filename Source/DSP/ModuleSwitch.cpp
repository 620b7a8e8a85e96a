/*
 * Keeps a copy of each block from before a stage and decides whether the block leaves as the
 * stage's output, that input, or a fade through silence. `captureDry` arms the switch and `apply`
 * uses that up; `copyAside` and `applyAside` swap the roles, so the stage works on the copy. Both
 * routes share `state`, the path now heard, and `counter`, which lets a fade run on across blocks.
 */
#include "DSP/ModuleSwitch.h"

#include "DSP/Math.h"

#include <utility>

namespace tarnovela::dsp {
namespace {

constexpr double fadeSeconds = 0.005;
constexpr int minimumCapacitySamples = 8192;

} // namespace

void ModuleSwitch::prepare(double sampleRate, int maxBlockSize, int numChannels, bool initialState) {
    dryCopy.setSize(std::max(1, numChannels), std::max(minimumCapacitySamples, maxBlockSize));
    dryCopy.clear();
    // At least one sample, since the ramp length divides the gain. At 48 kHz it is 240.
    rampLength = std::max(1, roundToInt(fadeSeconds * sampleRate));
    counter = 0;
    armed = false;
    state = initialState;
}

void ModuleSwitch::captureDry(const juce::AudioBuffer<float>& buffer) noexcept {
    const int samples = buffer.getNumSamples();
    const int channels = channelsSharedWith(buffer);
    // A block that is empty or longer than the copy leaves the switch unarmed, and `apply` then
    // passes the stage's output untouched.
    armed = samples > 0 && samples <= dryCopy.getNumSamples() && channels > 0;
    if (!armed) return;

    for (int channel = 0; channel < channels; ++channel) dryCopy.copyFrom(channel, 0, buffer, channel, 0, samples);
}

ModuleSwitch::Heard ModuleSwitch::apply(juce::AudioBuffer<float>& buffer, bool active) noexcept {
    if (!std::exchange(armed, false)) return Heard::output;
    // A change of `active` during a fade waits until the fade has ended.
    if (counter == 0 && active != state) counter = -rampLength;

    if (counter != 0) {
        fade(buffer, buffer, dryCopy);
        return Heard::blend;
    }
    if (state) return Heard::output;

    const int channels = channelsSharedWith(buffer);
    for (int channel = 0; channel < channels; ++channel)
        buffer.copyFrom(channel, 0, dryCopy, channel, 0, buffer.getNumSamples());
    // Channels beyond the copy keep the stage's output.
    return channels == buffer.getNumChannels() ? Heard::input : Heard::blend;
}

bool ModuleSwitch::canWorkAside(const juce::AudioBuffer<float>& buffer) const noexcept {
    const int samples = buffer.getNumSamples();
    return counter == 0 && !state && samples > 0 && samples <= dryCopy.getNumSamples() && buffer.getNumChannels() > 0 &&
           buffer.getNumChannels() <= dryCopy.getNumChannels();
}

// The result refers to the copy's own memory, so what the stage writes there is what `applyAside`
// reads. Ask `canWorkAside` first.
juce::AudioBuffer<float> ModuleSwitch::copyAside(const juce::AudioBuffer<float>& buffer) noexcept {
    captureDry(buffer);
    return {dryCopy.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples()};
}

/// The block is still the stage's input, which is what is heard unless a crossfade begins.
ModuleSwitch::Heard ModuleSwitch::applyAside(juce::AudioBuffer<float>& buffer, bool active) noexcept {
    // The copy now holds the stage's output and must not pass for dry input.
    armed = false;
    if (active == state) return Heard::input;

    counter = -rampLength;
    fade(buffer, dryCopy, buffer);
    return Heard::blend;
}

int ModuleSwitch::channelsSharedWith(const juce::AudioBuffer<float>& buffer) const noexcept {
    return std::min(dryCopy.getNumChannels(), buffer.getNumChannels());
}

void ModuleSwitch::fade(juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& processed,
                        const juce::AudioBuffer<float>& dry) noexcept {
    const int channels = channelsSharedWith(buffer);
    float* const* output = buffer.getArrayOfWritePointers();
    const float* const* processedSamples = processed.getArrayOfReadPointers();
    const float* const* drySamples = dry.getArrayOfReadPointers();

    for (int i = 0; i < buffer.getNumSamples(); ++i) {
        // Called once per sample, before `state` is read, so the channels share one gain and the
        // paths swap exactly where it is zero. Either source may be `buffer` itself, as each
        // sample is read before it is overwritten.
        const float gain = nextFadeGain();
        for (int channel = 0; channel < channels; ++channel)
            output[channel][i] = gain * (state ? processedSamples[channel][i] : drySamples[channel][i]);
    }
}

// With a ramp of 4, the counter runs −4 to −1 for gains 1, 0.75, 0.5, 0, then 1 to 4 for 0.25 to
// 1, and rests at 0.
float ModuleSwitch::nextFadeGain() noexcept {
    if (counter == 0) return 1.0f;
    if (counter == -1) {
        state = !state;
        counter = 1;
        return 0.0f;
    }
    const float gain = static_cast<float>(std::abs(counter)) / static_cast<float>(rampLength);
    if (++counter > rampLength) counter = 0;
    return gain;
}

} // namespace tarnovela::dsp
