#pragma once

#include "DSP/DeEss/DeEssSettings.h"
#include "DSP/DeEss/SibilanceDetector.h"

#include <algorithm>
#include <utility>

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

    Result next(const SibilanceDetector::Reading& reading, float sibilance, const PerDeEssMode& weights) noexcept {
        const auto dominantMode = std::ranges::max_element(weights) - weights.begin();
        float wantedDb = 0.0f;
        ShownLevel shown;
        for (int mode = 0; mode < DeEssSettings::modeCount; ++mode) {
            if (weights[mode] <= 0.0f) continue;

            // The bell is narrow enough to go by its level alone; the other modes would also dull a bright vowel.
            const bool isBell = mode == DeEssSettings::bellMode;
            const BandReading& band = isBell ? reading.band : reading.high;
            const float weight = isBell ? weights[mode] : sibilance * weights[mode];
            if (band.power > faintestBandPower && band.ratio >= quietestReducedRatios[mode])
                wantedDb += weight * wantedReductionDb(mode, band.relativeLevelDb());
            if (mode == dominantMode) shown = {mode, band.ratio};
        }
        follow(wantedDb, weights[DeEssSettings::fullMode]);
        return {envelopeDb, shown};
    }

private:
    struct ModeCurve {
        float thresholdOffsetDb;
        float fullReductionAtDb; ///< The relative level that calls for all of the reduction.
    };

    static constexpr std::array<ModeCurve, DeEssSettings::modeCount> modeCurves{
        {{0.0f, -2.0f}, {0.0f, -2.0f}, {-4.0f, -4.0f}}};

    /// Keeps a high threshold from turning the curve into a switch.
    static constexpr float narrowestCurveDb = 4.0f;
    static constexpr float kneeHalfWidthDb = 3.0f;
    static constexpr float faintestBandPower = 1e-6f;
    static constexpr float inaudibleDb = 0.001f;

    /// Rounds the corner at the threshold, so that a level hovering there does not chatter.
    static constexpr float softKneeDb(float overDb) noexcept {
        if (overDb >= kneeHalfWidthDb) return overDb;
        const float intoKneeDb = overDb + kneeHalfWidthDb;
        return intoKneeDb > 0.0f ? intoKneeDb * intoKneeDb / (4.0f * kneeHalfWidthDb) : 0.0f;
    }

    float wantedReductionDb(int mode, float relativeLevelDb) const noexcept {
        const float thresholdDb = settings.thresholdDb + modeCurves[mode].thresholdOffsetDb;
        const float spanDb = std::max(modeCurves[mode].fullReductionAtDb - thresholdDb, narrowestCurveDb);
        return std::min(softKneeDb(relativeLevelDb - thresholdDb) * settings.reductionDb / spanDb,
                        settings.reductionDb);
    }

    void follow(float wantedDb, float fullModeWeight) noexcept {
        const float attack = crossfade(attackCoefficient, fullAttackCoefficient, fullModeWeight);
        envelopeDb += (wantedDb - envelopeDb) * (wantedDb > envelopeDb ? attack : releaseCoefficient);
        if (envelopeDb < inaudibleDb) envelopeDb = 0.0f;
    }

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
    void tune(double frequencyHz, double q) noexcept {
        tune(frequencyHz, q, prewarpedGain(frequencyHz, bell.sampleRate));
    }

    /// With the prewarped gain of that frequency already worked out.
    void tune(double frequencyHz, double q, double prewarped) noexcept;
    void reset() noexcept;

    void setReduction(float reductionDb, const PerDeEssMode& weights) noexcept {
        const auto changes = [&](int mode) {
            const float db = reductionDb * weights[mode];
            return db != std::exchange(appliedDb[mode], db);
        };
        const auto& [bellDb, shelfDb, broadbandDb] = appliedDb;
        if (changes(DeEssSettings::bellMode)) bell.setGainDb(-bellDb);
        if (changes(DeEssSettings::highBandMode)) shelf.setGainDb(-shelfDb);
        if (changes(DeEssSettings::fullMode)) setBroadbandGain();
    }

    /// Whether a run of these weights, one for every frame, leaves the bell and the shelf as they are.
    bool keepsFilters(const PerDeEssMode& weights) const noexcept {
        const auto isZero = [](float value) { return value == 0.0f; };
        return isZero(weights[DeEssSettings::bellMode]) && isZero(weights[DeEssSettings::highBandMode]) &&
               isZero(appliedDb[DeEssSettings::bellMode]) && isZero(appliedDb[DeEssSettings::highBandMode]);
    }

    static constexpr int longestRun = 64;
    using Run = std::array<float, longestRun>;

    /// As `setReduction` and `process` frame by frame, for a run of at most `longestRun` that `keepsFilters`: only
    /// the broadband gain moves, and the filters stay in registers throughout.
    void processBroadband(const Run& reductionsDb, float fullWeight, Frame* frames, int count) noexcept {
        if (count < 1) return;
        Run gains;
        for (int i = 0; i < count; i += floatLanes)
            store4(&gains[i], broadbandGainsOf(load4(&reductionsDb[i]) * fullWeight));
        StereoSvf notch{bell}, shelving{shelf};
        for (int i = 0; i < count; ++i) {
            broadbandGain = gains[i];
            frames[i] = process(notch, shelving, frames[i]);
        }
        notch.storeStates(bell);
        shelving.storeStates(shelf);
        appliedDb[DeEssSettings::fullMode] = reductionsDb[count - 1] * fullWeight;
    }

    /// Both channels at once; a lone one leaves the second at 0.
    Frame process(Frame x) noexcept {
        StereoSvf notch{bell}, shelving{shelf};
        const Frame y = process(notch, shelving, x);
        notch.storeStates(bell);
        shelving.storeStates(shelf);
        return y;
    }

private:
    /// ln(10)/20 in single precision, as the broadband gain is worked out in it.
    static constexpr float nepersPerDb = 0.115129255f;

    /// Four at a time, by the library's vector exponential: within a unit of the last place of `std::exp`, and the
    /// same for a lone value as for a run, so that the size of a block cannot change the sound.
    static Float4 broadbandGainsOf(Float4 reductionsDb) noexcept {
        return xsimd::select(reductionsDb > 0.0f, xsimd::exp(reductionsDb * -nepersPerDb), Float4(1.0f));
    }

    void setBroadbandGain() noexcept {
        broadbandGain = broadbandGainsOf(Float4(appliedDb[DeEssSettings::fullMode])).get(0);
    }

    /// Both filters with both channels in lanes, with the rounding of one channel at a time.
    Frame process(StereoSvf& notch, StereoSvf& shelving, Frame x) const noexcept {
        // Each filter's output is rounded to single precision on its way out, as a float sample would be.
        const Double2 notched =
            roundedToFloat(notch.tick(Double2{static_cast<double>(x[0]), static_cast<double>(x[1])}));
        const Float4 shelved{_mm_cvtpd_ps(shelving.tick(notched))};
        const auto lanes = lanesOf(shelved * broadbandGain);
        return {lanes[0], lanes[1]};
    }

    Svf bell, shelf;
    float broadbandGain = 1.0f;
    PerDeEssMode appliedDb{};
};

} // namespace tarnovela::dsp
