#pragma once

#include "DSP/Block.h"
#include "DSP/DelayLine.h"
#include "DSP/MovingAverage.h"
#include "DSP/SlidingMax.h"
#include "DSP/TruePeakMeter.h"

namespace tarnovela::dsp {

/// The highest peak of a frame, on or between its samples. The samples wait for the estimate of what lies between.
class LimiterPeakDetector {
public:
    void prepare(double sampleRate);
    void reset() noexcept;
    float next(const Frame& input, int numChannels) noexcept;

private:
    TruePeakMeter truePeaks;
    std::array<DelayLine, maxChannels> alignment;
};

/// Lets the gain back up at two speeds: the first 3 dB at the release time, and anything deeper at a pace that is
/// faster still for a short release and slower still for a long one.
class LimiterRelease {
public:
    void setReleaseMs(float ms, double sampleRate) noexcept;
    void reset() noexcept { upperGain = lowerGain = 1.0; }

    /// Never above `allowedGain`, so the attack is not slowed.
    float next(double allowedGain) noexcept;

private:
    double upperCoefficient = 1.0, lowerCoefficient = 1.0;
    double upperGain = 1.0, lowerGain = 1.0;
};

/// The gain that brings each peak down to the ceiling, reached along a smooth ramp within the look-ahead and then held
/// for long enough not to ride the waveform of a low voice.
class LimiterAttack {
public:
    void prepare(double sampleRate, int lookaheadSamples);
    void reset() noexcept;
    float next(float peak, float ceiling) noexcept;

private:
    SlidingMax heldPeak;
    std::array<MovingAverage, 2> boxes;
};

} // namespace tarnovela::dsp
