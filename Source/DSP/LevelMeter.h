#pragma once

#include "DSP/Published.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnovela::dsp {

/// Peak and smoothed power at one point of the chain.
struct LevelMeter {
    /// What one block held, and how much it moves the smoothed level.
    struct Reading {
        float mean = 0.0f, weight = 0.0f, peak = 0.0f;
        int samples = 0, channels = 0; ///< Of the block; none for a block without samples or channels.

        bool measured() const noexcept { return samples > 0 && channels > 0; }
    };

    void prepare(double rate) noexcept;

    /// Measures the block, unless it was lent the reading of a block of its size.
    void update(const juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    /// For a meter that sees the very samples that another has just measured, at the same rate.
    void take(const Reading& reading) noexcept;

    /// The same, when the samples are still to come: the next update, and only that, takes `reading` for them.
    void lend(const Reading& reading) noexcept { lent = reading; }

    double sampleRate = 44100.0;
    HeldMaximum peak{0.0f};
    Published<float> meanSquare{0.0f};
    Reading lastReading; ///< Of the last update, or the last reading taken.
    Reading lent;        ///< For the next update.
};

} // namespace tarnovela::dsp
