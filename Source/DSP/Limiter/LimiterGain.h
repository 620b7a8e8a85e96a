#pragma once

#include "DSP/Block.h"
#include "DSP/DelayLine.h"
#include "DSP/MovingAverage.h"
#include "DSP/SlidingMax.h"
#include "DSP/TruePeakMeter.h"

namespace tarnovela::dsp {

/// The highest peak of each frame, on or between its samples. The samples wait for the estimate of what lies between.
class LimiterPeakDetector {
public:
    static constexpr int maxRun = TruePeakMeter::maxRun;

    void prepare(double sampleRate);
    void reset() noexcept { truePeaks.reset(); }

    /// Up to `maxRun` frames at a time, `TruePeakMeter::delaySamples` late. `estimates` are those between the samples
    /// alone.
    void measure(const std::array<const float*, maxChannels>& input, int numChannels, float* peaks, float* estimates,
                 int count) noexcept;

private:
    TruePeakMeter truePeaks;
};

/// Lets the gain back up at two speeds: the first 3 dB at the release time, and anything deeper at a pace that is
/// faster still for a short release and slower still for a long one.
class LimiterRelease {
public:
    void setReleaseMs(float ms, double sampleRate) noexcept;
    void reset() noexcept { upperGain = lowerGain = 1.0; }

    /// Never above `allowedGain`, so the attack is not slowed.
    float next(double allowedGain) noexcept {
        const double upperTarget = std::max(releaseSplitGain, allowedGain);
        upperGain += (upperTarget - upperGain) * upperCoefficient;
        lowerGain += (allowedGain / upperTarget - lowerGain) * lowerCoefficient;
        const auto gain = static_cast<float>(std::min(upperGain * lowerGain, allowedGain));
        return gain > nearlyUnity ? 1.0f : gain;
    }

    /// As `count` calls of `next(1.0)`. Once the gain has settled, one more changes nothing, and the rest are skipped.
    void nextAtUnity(float* gains, int count) noexcept;

private:
    static constexpr double releaseSplitGain = 0.7079457843841379; ///< −3 dB.

    /// The release only ever approaches unity, and a signal below the ceiling should pass bit for bit.
    static constexpr float nearlyUnity = 0.999999f;

    double upperCoefficient = 1.0, lowerCoefficient = 1.0;
    double upperGain = 1.0, lowerGain = 1.0;
};

/// The gain that brings each peak down to the ceiling, reached along a smooth ramp within the look-ahead and then held
/// for long enough not to ride the waveform of a low voice.
class LimiterAttack {
public:
    void prepare(double sampleRate, int lookaheadSamples);
    void reset() noexcept;
    /// What the held peaks ask for, before the ramp. True if that is unity throughout.
    bool wantedGains(const float* peaks, const float* ceilings, float* wanted, int count) noexcept {
        heldPeak.push(peaks, wanted, count);
        bool allUnity = true;
        for (int i = 0; i < count; ++i) {
            wanted[i] = wanted[i] <= ceilings[i] ? 1.0f : ceilings[i] / wanted[i];
            allUnity = allUnity && wanted[i] == 1.0f;
        }
        return allUnity;
    }

    float smoothed(float wanted) noexcept { return boxes[1].push(boxes[0].push(wanted)); }

    /// While nothing but unity goes into a ramp that holds nothing else, what comes out is unity too.
    bool restsAtUnity() const noexcept {
        return std::ranges::all_of(boxes, [](const MovingAverage& box) { return box.holdsOnly(1.0f); });
    }

    /// As `count` calls of `smoothed(1.0f)` while it rests at unity.
    void passUnity(int count) noexcept {
        for (auto& box : boxes) box.repeat(count);
    }

private:
    RunSlidingMax heldPeak;
    std::array<MovingAverage, 2> boxes;
};

} // namespace tarnovela::dsp
