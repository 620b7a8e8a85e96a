#pragma once

#include "DSP/ControlClock.h"
#include "DSP/Ramps.h"

#include <juce_dsp/juce_dsp.h>

namespace tarnovela::dsp {

/// Picks the part of the voice that is saturated. The tone control raises its lower edge or lowers its upper one.
class DriveBand {
public:
    void prepare(double rate, int numChannels);

    /// Clears the filters and puts the edges where the tone has them, without a glide.
    void reset(float tone) noexcept;
    void glideTo(float tone) noexcept;

    /// Call once per sample, before its channels.
    void advance() noexcept;

    float process(float x, int channel) noexcept {
        return lowPass.processSample(channel, highPass.processSample(channel, x));
    }

private:
    double sampleRate = 0.0;
    juce::dsp::FirstOrderTPTFilter<float> highPass, lowPass;
    RatioRamp lowerEdgeHz, upperEdgeHz;
    ControlClock<16> tuningClock;
};

} // namespace tarnovela::dsp
