#pragma once

#include "DSP/Block.h"
#include "DSP/Gate/PumpClock.h"
#include "DSP/Gate/PumpTriggers.h"
#include "DSP/Gate/SidechainPumpSettings.h"
#include "DSP/Published.h"
#include "DSP/Ramps.h"

namespace tarnovela::dsp {

/// Dips the level once per note value, as a compressor keyed by a kick drum would: in time with the song, or once for
/// each MIDI note or syllable.
class SidechainPump {
public:
    static constexpr int barCount = 124;
    using Bars = std::array<Published<float>, barCount>;

    void prepare(double rate) noexcept;

    /// Call for the note-ons of a block, in their order, before the block is processed.
    void pushTrigger(int sampleOffset) noexcept { notes.push(sampleOffset); }

    /// The audio arrives `upstreamLatency` samples behind the song and its notes, so the dips are put off as much.
    void process(juce::AudioBuffer<float>& buffer, const juce::AudioPlayHead* playHead, int upstreamLatency) noexcept;

    SidechainPumpSettings settings;
    Published<bool> listenEnabled{false};

    Bars barsIn, barsOut;                ///< The peak level at each position of the cycle.
    Published<float> displayPhase{0.0f}; ///< −1 while the pump waits for a trigger.
    Published<float> displayGain{1.0f};
    Published<double> displayBpm{defaultBpm};
    Published<int> triggerCount{0};
    Published<bool> blockActive{false};

private:
    static constexpr double shotFinished = 1.0;

    void applySettings() noexcept;
    bool isIdle() const noexcept;
    void keepTime(int samples, int latency) noexcept;
    static constexpr int maxRun = 64;
    using Run = std::array<float, maxRun>;

    void pump(const Block& block, int latency) noexcept;
    /// Returns the last position shown.
    double pumpRun(const Block& run, int songOffset) noexcept;
    int triggersAt(float mono, int songOffset) noexcept;
    double nextPosition(int triggers) noexcept;
    void followCurve(const std::array<double, maxRun>& positions, Run& gains, int count) noexcept;
    void applyGains(const Block& run, const Run& gains, const Run& bandSamples) noexcept;
    void drawBars(const Block& run, const std::array<double, maxRun>& positions, const Run& inputs) noexcept;

    SidechainPumpSettings applied;
    bool prepared = false;

    PumpClock clock;
    TriggerQueue notes;
    OnsetDetector onsets;
    double shotPhase = shotFinished;

    Ramp depth;
    Ramp listen;
    float gain = 1.0f;
    float gainCoefficient = 0.03f;
    int lastBar = -1;
};

} // namespace tarnovela::dsp
