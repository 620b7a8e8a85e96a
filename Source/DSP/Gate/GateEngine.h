#pragma once

#include "DSP/Gate/GateDetector.h"
#include "DSP/Gate/GateGain.h"
#include "DSP/Gate/LookaheadDelay.h"
#include "DSP/LevelMeter.h"

namespace tarnovela::dsp {

/// A noise gate that looks ahead, so that it is already open when the first consonant of a phrase arrives.
class GateEngine {
public:
    static constexpr float longestLookaheadMs = 10.0f;

    static int lookaheadSamples(float ms, double sampleRate) noexcept;
    static GateSettings sanitise(GateSettings requested) noexcept;

    void prepare(double rate, int maxBlockSize, int numChannels);
    void reset() noexcept;
    void process(juce::AudioBuffer<float>& buffer) noexcept;

    GateSettings settings;
    bool isActive = false; ///< On, or still fading out.
    Published<int> latencySamples{lookaheadSamples(GateSettings{}.lookaheadMs, defaultSampleRate)};

    LevelMeter inputMeter;
    LevelMeter outputMeter;
    Published<bool> gateOpen{true};
    HeldMinimum minGainDb{0.0f};
    HeldMaximum maxDetectorDb{displayFloorDb};

private:
    void resetState() noexcept;
    void applySettings() noexcept;
    void setLookahead(int samples) noexcept;
    void onlyDelay(const Block& block) noexcept;
    void gate(const Block& block) noexcept;

    GateSettings applied;
    double sampleRate = defaultSampleRate;
    int channelCount = maxChannels;
    bool prepared = false;

    GateDetector detector;
    GateLatch latch;
    GateGain gain;
    LookaheadDelay delay;
    Ramp onRamp;
    Ramp rangeDb;
};

} // namespace tarnovela::dsp
