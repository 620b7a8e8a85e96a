#pragma once

#include "DSP/Published.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnovela::dsp {

/// A stage's input and output in mono, side by side, for its display.
struct ScopeTap {
    static constexpr int ringSize = 8192;
    using Ring = DisplayRing<ringSize>;

    void reset() noexcept;

    /// Writes the mean of the channels. A stage pushes `pre` without advancing and then `post` with, so that both
    /// rings hold the same span.
    void push(Ring& ring, const juce::AudioBuffer<float>& buffer, int numChannels, bool advance) noexcept;

    /// As `push` to both, for a stage whose output is its input: the means are worked out once.
    void pushToBoth(const juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    /// For the editor: the newest `count` samples of both rings, oldest first.
    void readLatest(float* preOut, float* postOut, int count) const noexcept;

    Ring pre;
    Ring post;
    WritePosition writeIndex;
};

} // namespace tarnovela::dsp
