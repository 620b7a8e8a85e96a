/*
 * Rounds measurements and packs them into the arrays that page events carry. Whatever the source,
 * values run through one loop, which differs only in the rounding it is given.
 */
#include "Editor/PageValues.h"

#include "Editor/DisplayLevels.h"

namespace tarnovela {
namespace {

// Scales up, rounds to a whole number and scales back, with halves going away from zero. For
// `round2`, 0.126 becomes 12.6, then 13, then 0.13.
double roundToFraction(float x, float stepsPerUnit) { return std::round(x * stepsPerUnit) / stepsPerUnit; }

template <typename Round> juce::var eachRounded(std::span<const float> values, Round round) {
    juce::Array<juce::var> rounded;
    rounded.ensureStorageAllocated(static_cast<int>(values.size()));
    for (const float value : values) rounded.add(round(value));
    return rounded;
}

} // namespace

double round1(float x) { return roundToFraction(x, 10.0f); }
double round2(float x) { return roundToFraction(x, 100.0f); }
double round3(float x) { return roundToFraction(x, 1000.0f); }
double round4(float x) { return roundToFraction(x, 10000.0f); }

// The meter stores a mean square, so its root has to be taken before the conversion to dB.
juce::var meterToVar(dsp::LevelMeter& meter) {
    return roundedPairToVar(toDb(meter.peak.take()), toDb(std::sqrt(meter.meanSquare.load())));
}

juce::var roundedArrayToVar(std::span<const float> values, float step) {
    return eachRounded(values, [step](float x) -> double { return std::round(x / step) * step; });
}

juce::var roundedPairToVar(float first, float second) { return eachRounded(std::array{first, second}, round1); }
juce::var waveToVar(const DriveScope::Waveform& waveform) { return eachRounded(waveform, round4); }
juce::var bandsToVar(const DeEssScope::Bands& bandsDb) { return roundedArrayToVar(bandsDb, levelStepDb); }

} // namespace tarnovela
