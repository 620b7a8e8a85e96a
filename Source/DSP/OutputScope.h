#pragma once

#include "DSP/Published.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnovela::dsp {

/// The last moments of the plug-in's output, for the stereo display.
struct OutputScope {
    static constexpr int ringSize = 4096;

    /// A mono output goes to both sides.
    void push(const juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    /// For the editor: the newest `count` frames, oldest first.
    void readLatest(float* leftOut, float* rightOut, int count) const noexcept;

    DisplayRing<ringSize> left;
    DisplayRing<ringSize> right;
    WritePosition writeIndex;
};

} // namespace tarnovela::dsp
