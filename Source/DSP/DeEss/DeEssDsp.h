#pragma once

#include "DSP/DeEss/SibilanceReducer.h"
#include "DSP/LevelMeter.h"
#include "DSP/Ramps.h"
#include "DSP/ScopeTap.h"

#include <vector>

namespace tarnovela::dsp {

/// From a narrow band at width 0 to a broad one at 1, evenly to the ear.
float widthToQ(float width) noexcept;

/// Turns sibilants down. The audio is held back a little, so that the reduction is there when the "s" begins.
class DeEssDsp {
public:
    static int latencyFor(double sampleRate) noexcept;
    static DeEssSettings sanitise(const DeEssSettings& requested, double sampleRate) noexcept;

    void prepare(double rate);
    void process(juce::AudioBuffer<float>& buffer) noexcept;

    DeEssSettings settings;
    bool isActive = false; ///< On, or still fading out.
    Published<int> latencySamples{latencyFor(defaultSampleRate)};
    Published<bool> listenEnabled{false};

    LevelMeter inputMeter;
    LevelMeter outputMeter;
    ScopeTap scope;
    HeldMinimum gainReductionDb{0.0f};
    HeldMaximum relativeLevelDb{displayFloorDb};

private:
    /// One moment of the look-ahead: the audio, and what the detector heard in it.
    struct Pending {
        Frame input{}, heard{};
    };

    void update() noexcept;
    void setFilters(float frequencyHz, float newQ) noexcept;
    void resetFilters() noexcept;
    void applySettings() noexcept;
    PerDeEssMode advanceControls() noexcept;
    Pending& nextPending() noexcept;
    void onlyDelay(const Block& block) noexcept;
    /// What the detector found in a run of frames, for the reducer to act on.
    struct Run {
        static constexpr int longest = SibilanceReducer::longestRun;
        int start = 0, length = 0;
        SibilanceReducer::Run reductionsDb{}; ///< Zeros beyond the length, which the reducer reads in whole vectors.
        std::array<PerDeEssMode, longest> weights;
        std::array<Frame, longest> heard;
    };

    /// The extremes of a block, for the display.
    struct Shown {
        static constexpr float unseen = -1.0f;
        float deepestReductionDb = 0.0f;
        PerDeEssMode highestRatios{unseen, unseen, unseen};
    };

    void deEss(const Block& block) noexcept;
    int detect(const Block& block, Run& run, bool glides, Shown& shown) noexcept;
    void reduce(const Block& block, const Run& run, int count) noexcept;
    void skipBadFrame(const Block& block, int index) noexcept;

    DeEssSettings applied;
    double sampleRate = defaultSampleRate;
    bool prepared = false;

    SibilanceDetector detector;
    SibilanceMeter sibilance;
    DeEssGainComputer gainComputer;
    SibilanceReducer reducer;
    std::vector<Pending> lookahead;
    std::vector<float> heldOut; ///< What leaves the look-ahead while the de-esser only delays.
    std::size_t lookaheadPosition = 0;

    Ramp onRamp, listen;
    std::array<Ramp, DeEssSettings::modeCount> modeWeights;
    RatioRamp frequency, q;
};

} // namespace tarnovela::dsp
