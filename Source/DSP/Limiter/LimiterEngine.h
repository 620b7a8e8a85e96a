#pragma once

#include "DSP/LevelMeter.h"
#include "DSP/Limiter/LimiterGain.h"
#include "DSP/Limiter/LimiterHistory.h"
#include "DSP/Limiter/LimiterSettings.h"
#include "DSP/Ramps.h"

namespace tarnovela::dsp {

/// A look-ahead limiter that also minds the peaks between the samples. Its detector runs while it is off, so it has
/// the right gain from the moment it is switched on.
class LimiterEngine {
public:
    static int latencyFor(double sampleRate) noexcept;
    static LimiterSettings sanitise(const LimiterSettings& requested) noexcept;

    LimiterEngine();

    void prepare(double rate, int maxBlockSize, int numChannels);
    void reset() noexcept;
    void process(juce::AudioBuffer<float>& buffer) noexcept;

    /// On, or still fading out.
    bool isActive() const noexcept { return applied.on || !restsAtZero(onRamp); }

    LimiterSettings settings;
    Published<int> latencySamples;
    Published<bool> editorOpen{false}; ///< The output's true peak is only measured for someone to see.

    LevelMeter inputMeter;
    LevelMeter outputMeter;
    LimiterHistory history;
    HeldMinimum minGain{1.0f};
    HeldMaximum samplePeak{0.0f};
    HeldMaximum truePeak{0.0f};

private:
    void applySettings() noexcept;
    struct Run;
    LimiterFrame limitRun(const Block& run) noexcept;
    void computeGains(Run& run, int count) noexcept;
    LimiterFrame writeOutput(const Run& run, const Block& block) noexcept;
    LimiterFrame writeDelayedInput(const Run& run, const Block& block) noexcept;
    void followLateEstimates(const Run& run, int count) noexcept;
    void measureTruePeak(const Block& block) noexcept;

    LimiterSettings applied;
    double sampleRate = defaultSampleRate;
    int channelCount = maxChannels;
    bool prepared = false;

    LimiterPeakDetector peaks;
    LimiterAttack attack;
    LimiterRelease release;
    std::array<DelayLine, maxChannels> dryDelays;
    DelayLine inputGainDelay; ///< Each sample leaves with the input gain at which the detector saw it.
    Ramp ceilingGain, inputGain, onRamp;

    /// Where the output is the input as late as the latency, its true peaks are those that the detector estimated that
    /// much earlier, and need not be estimated again.
    struct LateEstimates {
        DelayLine delay;
        int plainSamples = 0; ///< For how long the output has been the input with no gain at all.
        float blockPeak = 0.0f;
    };

    TruePeakMeter outputTruePeaks;
    LateEstimates lateEstimates;
    bool editorWasOpen = false;
};

} // namespace tarnovela::dsp
