#pragma once

#include "DSP/Published.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnovela::dsp {

/// Peak and smoothed power at one point of the chain.
struct LevelMeter {
    /// What one block held, and how much it moves the smoothed level.
    struct Reading {
        float mean = 0.0f, weight = 0.0f, peak = 0.0f;
        bool measured = false; ///< False for a block without samples or channels.
    };

    void prepare(double rate) noexcept;
    void update(const juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    /// For a meter that sees the very samples that another has just measured, at the same rate.
    void take(const Reading& reading) noexcept;

    double sampleRate = 44100.0;
    HeldMaximum peak{0.0f};
    Published<float> meanSquare{0.0f};
    Reading lastReading; ///< Of the last update.
};

} // namespace tarnovela::dsp
