#pragma once

#include "DSP/Block.h"
#include "DSP/ControlClock.h"
#include "DSP/LevelMeter.h"
#include "DSP/Mod/ModEffects.h"
#include "DSP/Ramps.h"
#include "DSP/Remembered.h"

namespace tarnovela::dsp {

/// Chorus, flanger or phaser. Only the difference that the effect makes is filtered and added to the input, so the bass
/// below the low cut stays as it was.
class ModEngine : public ModMappings {
public:
    void prepare(double rate, int maxBlockSize, int channelCount);

    /// Keeps the LFO's phase.
    void reset() noexcept;

    void setSettings(const ModSettings& requested) noexcept;
    void process(juce::AudioBuffer<float>& buffer, juce::AudioPlayHead* playHead) noexcept;

    LevelMeter inputMeter, outputMeter;
    Published<float> lfoPhase{0.0f};
    Published<bool> active{false};

private:
    /// The controls on their way to where the block's settings want them.
    struct Smoothers {
        void prepare(double sampleRate) noexcept;
        void aimAt(const ModSettings& settings, double bpm) noexcept;
        void snap() noexcept;
        void advance() noexcept;
        std::array<Glide*, 7> all() noexcept;
        bool areAtRest() noexcept;

        Glide log2Rate, depth, manual, spread, feedback, logLowCut, tone;
    };

    /// Safe Bass and Tone, for both channels.
    struct OutputFilter {
        void set(double lowCutHz, double tone, double sampleRate) noexcept;
        void reset() noexcept;
        ChannelPair process(ChannelPair x) noexcept;
        bool hasRungOut() const noexcept;

        BasicButterworthFilter<ChannelPair> safeBass;
        BasicFirstOrderFilter<ChannelPair> toneFilter;
        double toneBlend = 0.0;
    };

    void updateTargets() noexcept;
    void resetTypeState(ModType which) noexcept;
    void readSmoothers() noexcept;
    void updateFilters() noexcept;
    void startFades() noexcept;
    std::array<Fade*, 4> voicingFades() noexcept;
    bool hasFadedOut() const noexcept { return !settings.on && !onRamp.isSmoothing(); }

    bool isSteady() noexcept;
    void processSample(const Block& block, int i) noexcept;
    void processSteadySample(const Block& block, int i) noexcept;
    void runEffect(const Block& block, int i, double onGain, double mix) noexcept;
    void updateEffects(double mix) noexcept;
    ChannelPair voice(ModType which, ChannelPair x) noexcept;
    void addToOutput(const Block& block, int i, double onGain, ChannelPair difference) noexcept;
    void advanceFades() noexcept;
    void ringOut(const Block& block, int i, double onGain) noexcept;
    void fillRings(const Block& block) noexcept;
    void fillRings(const Block& block, int i) noexcept;

    ModSettings settings;
    double sampleRate = defaultSampleRate;
    double bpm = defaultBpm;
    int numChannels = maxChannels;
    bool prepared = false;
    bool idle = true;    ///< Switched off and faded out.
    bool asleep = false; ///< At no mix, and the output filters have rung out.

    Ramp onRamp, mixRamp;
    Smoothers smoothers;
    OnePole polarity;
    ModControls controls;
    Remembered<double> rateHz;
    Remembered<std::pair<double, double>> wetAndDry;
    Remembered<double, std::pair<double, double>> resonance;
    ModLfo lfo;

    Crossfaded<ModType> type;
    Chorus chorus;
    Flanger flanger;
    Phaser phaser;

    OutputFilter outputFilter;
    ControlClock<16> filterClock;
};

} // namespace tarnovela::dsp
