/*
 * Turns a dose percentage into a multiplier, glides it from block to block and applies it to a
 * stage's settings. The scaling works in place, so a second call on the same settings would
 * compound; dosed() avoids that by working on a copy. Gains and mixes are multiplied outright,
 * while a ratio or a cutoff moves relative to its neutral value.
 */
#include "DSP/Dose.h"

#include <algorithm>
#include <cmath>

namespace tarnovela::dsp {
namespace {

constexpr float neutralPercent = 50.0f;
constexpr float largestFactor = 2.0f;
constexpr double glideSeconds = 0.03;
constexpr float landingDistance = 0.001f;

struct Limits {
    float lowest, highest;
};

constexpr Limits fraction{0.0f, 1.0f};
constexpr Limits gateRangeDb{0.0f, 60.0f};
constexpr Limits formantShiftSemitones{-12.0f, 12.0f};
constexpr Limits eqGainDb{-18.0f, 18.0f};
constexpr Limits compRatio{1.0f, 100.0f};
constexpr Limits compMakeupDb{0.0f, 36.0f}; ///< Saved projects count on a negative makeup becoming 0 dB.
constexpr Limits deEssReductionDb{0.0f, 20.0f};
constexpr Limits limiterInputDb{0.0f, 12.0f};
constexpr float lowestCutHz = 20.0f;

// The limits apply after the multiplication: 12 dB of EQ gain at factor 2 would be 24 dB and is
// held at 18 dB.
void scale(float& value, float factor, Limits limits) noexcept {
    value = std::clamp(value * factor, limits.lowest, limits.highest);
}

} // namespace

// 25 % gives 0.5. A NaN or infinite dose gives 1, which dosed() takes as no change.
float doseFactor(float dosePercent) noexcept {
    return std::isfinite(dosePercent) ? std::clamp(dosePercent / neutralPercent, 0.0f, largestFactor) : 1.0f;
}

float glideDose(float factor, float target, int blockSamples, double sampleRate) noexcept {
    // The share of the distance that is left, worked out from the block's duration so that the
    // pace does not depend on the block size. 480 samples at 48 kHz are 0.01 s, and exp(−1/3)
    // keeps 72 %.
    const auto kept = static_cast<float>(std::exp(-std::max(blockSamples, 1) / (glideSeconds * sampleRate)));
    const float next = factor + (1.0f - kept) * (target - factor);
    // Without the landing the factor would only creep up on 1, and dosed() compares with exactly
    // 1.
    return std::abs(target - next) < landingDistance ? target : next;
}

void scaleByDose(GateSettings& settings, float factor) noexcept { scale(settings.rangeDb, factor, gateRangeDb); }

void scaleByDose(SidechainPumpSettings& settings, float factor) noexcept { scale(settings.depth, factor, fraction); }

void scaleByDose(TuneSettings& settings, float factor) noexcept {
    scale(settings.amount, factor, fraction);
    // A shorter retune time is the stronger effect, hence the division: 20 ms at factor 2 becomes
    // 10 ms.
    if (factor > 1.0f) settings.retuneMs /= factor;
}

void scaleByDose(FormantSettings& settings, float factor) noexcept {
    scale(settings.shiftSemitones, factor, formantShiftSemitones);
}

void scaleByDose(EqSettings& settings, float factor) noexcept {
    for (EqBandSettings* band : {&settings.low, &settings.mid, &settings.high, &settings.air})
        scale(band->gainDb, factor, eqGainDb);
    scale(settings.lowCutResonanceDb, factor, eqGainDb);

    // A higher dose leaves the cut where it is: moving it up would eat into the voice.
    if (factor < 1.0f && settings.lowCutHz > lowestCutHz)
        settings.lowCutHz = lowestCutHz * std::pow(settings.lowCutHz / lowestCutHz, factor);
}

void scaleByDose(CompSettings& settings, float factor) noexcept {
    // A ratio of 1 does nothing, so the factor acts on the excess: 4 at factor 0.5 becomes 2.5. An
    // infinite ratio is capped first, as infinity times 0 would be NaN.
    const float excess = std::min(settings.ratio, compRatio.highest) - 1.0f;
    settings.ratio = std::clamp(excess * factor + 1.0f, compRatio.lowest, compRatio.highest);
    scale(settings.makeupDb, factor, compMakeupDb);
}

void scaleByDose(DeEssSettings& settings, float factor) noexcept {
    scale(settings.reductionDb, factor, deEssReductionDb);
}

void scaleByDose(DriveSettings& settings, float factor) noexcept {
    // Even at amount 0 the curve colours the sound, so the way to none at all is the mix.
    scale(factor < 1.0f ? settings.mix : settings.amount, factor, fraction);
}

void scaleByDose(DoubleSettings& settings, float factor) noexcept { scale(settings.amount, factor, fraction); }

void scaleByDose(ModSettings& settings, float factor) noexcept { scale(settings.mix, factor, fraction); }

void scaleByDose(SpaceSettings& settings, float factor) noexcept {
    scale(settings.delayMix, factor, fraction);
    scale(settings.reverbMix, factor, fraction);
}

void scaleByDose(LimiterSettings& settings, float factor) noexcept { scale(settings.inputDb, factor, limiterInputDb); }

} // namespace tarnovela::dsp
