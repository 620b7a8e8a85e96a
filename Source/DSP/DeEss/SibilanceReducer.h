#pragma once

#include "DSP/DeEss/DeEssSettings.h"
#include "DSP/DeEss/SibilanceDetector.h"

namespace tarnovela::dsp {

/// One value for each of the de-esser's modes. While the mode changes, two of them are at work.
using PerDeEssMode = std::array<float, DeEssSettings::modeCount>;

/// Decides by how many decibels to reduce.
class DeEssGainComputer {
public:
    /// The level of one frame for the display, left as a ratio: the display only wants the highest of a block in
    /// decibels, and a logarithm for every sample would cost more than the rest of the detector.
    struct ShownLevel {
        int mode = 0;
        float ratio = 0.0f;
    };

    struct Result {
        float reductionDb;
        ShownLevel shown;
    };

    /// The detector's level, on the scale of the threshold control.
    static float shownLevelDb(const ShownLevel& shown) noexcept;

    void prepare(double rate) noexcept;
    void configure(const DeEssSettings& newSettings) noexcept;
    void reset() noexcept { envelopeDb = 0.0f; }
    Result next(const SibilanceDetector::Reading& reading, float sibilance, const PerDeEssMode& weights) noexcept;

private:
    float wantedReductionDb(int mode, float relativeLevelDb) const noexcept;
    void follow(float wantedDb, float fullModeWeight) noexcept;

    DeEssSettings settings;
    double sampleRate = defaultSampleRate;
    float attackCoefficient = 0.0f, fullAttackCoefficient = 0.0f, releaseCoefficient = 0.0f;
    PerDeEssMode quietestReducedRatios{}; ///< Below these, a mode's curve is surely 0.
    float envelopeDb = 0.0f;
};

/// The three ways to turn an "s" down, in series: a bell, a high shelf and the whole signal.
class SibilanceReducer {
public:
    void prepare(double sampleRate) noexcept;
    void tune(double frequencyHz, double q) noexcept;
    void reset() noexcept;
    void setReduction(float reductionDb, const PerDeEssMode& weights) noexcept;
    /// Both channels at once; a lone one leaves the second at 0.
    Frame process(Frame x) noexcept;

private:
    Svf bell, shelf;
    float broadbandGain = 1.0f;
    PerDeEssMode appliedDb{};
};

} // namespace tarnovela::dsp
