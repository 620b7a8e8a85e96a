#pragma once

#include "DSP/Published.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnovela::dsp {

/// Peak and smoothed power at one point of the chain.
struct LevelMeter {
    void prepare(double rate) noexcept;
    void update(const juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    double sampleRate = 44100.0;
    HeldMaximum peak{0.0f};
    Published<float> meanSquare{0.0f};
};

} // namespace tarnovela::dsp
