#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnovela::dsp {

/// Takes a stage that delays the signal in and out of the chain, so that it costs no latency while it is off. The two
/// paths are out of step with each other and would comb in a crossfade, so the change goes through silence.
class ModuleSwitch {
public:
    /// What the block holds once the switch is applied: a blend is a crossfade, or some channels of each.
    enum class Heard { input, output, blend };

    void prepare(double sampleRate, int maxBlockSize, int numChannels, bool initialState);

    /// Call just before the stage runs.
    void captureDry(const juce::AudioBuffer<float>& buffer) noexcept;

    /// Call just after it, with the stage's own report that it is on or still fading out.
    Heard apply(juce::AudioBuffer<float>& buffer, bool active) noexcept;

    /// True while the stage's output is the one that is heard.
    bool isOn() const noexcept { return state; }

    /// The longest block whose input the switch can keep.
    int longestBlock() const noexcept { return dryCopy.getNumSamples(); }

    /// While the stage is off and no crossfade runs, its output is not heard, and it can work on a copy of the block
    /// instead: the block then stays as it came, and need not be copied back. False where the copy cannot hold it.
    bool canWorkAside(const juce::AudioBuffer<float>& buffer) const noexcept;

    /// In place of `captureDry`: the copy for the stage to work on.
    juce::AudioBuffer<float> copyAside(const juce::AudioBuffer<float>& buffer) noexcept;

    /// In place of `apply`, once the stage has worked on the copy.
    Heard applyAside(juce::AudioBuffer<float>& buffer, bool active) noexcept;

private:
    int channelsSharedWith(const juce::AudioBuffer<float>& buffer) const noexcept;
    void fade(juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& processed,
              const juce::AudioBuffer<float>& dry) noexcept;
    float nextFadeGain() noexcept;

    juce::AudioBuffer<float> dryCopy;
    int rampLength = 240;
    int counter = 0; ///< Negative while the old path fades out, positive while the new one fades in.
    bool state = false;
    bool armed = false;
};

} // namespace tarnovela::dsp
