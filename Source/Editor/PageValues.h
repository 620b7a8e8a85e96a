#pragma once

#include "DSP/LevelMeter.h"
#include "Editor/DeEssScope.h"
#include "Editor/DriveScope.h"

#include <span>

/// The values inside page events. Measurements are rounded in single precision, to what a display can show.
namespace tarnovela {

/// To one, two, three and four decimals.
double round1(float x);
double round2(float x);
double round3(float x);
double round4(float x);

/// The page compares a flag with the number 1, so a boolean would not do.
constexpr int flagToInt(bool isSet) noexcept { return isSet ? 1 : 0; }

/// [peak, rms] in dB. Takes the peak, which starts again from silence.
juce::var meterToVar(dsp::LevelMeter& meter);

/// The step in which the displays show a level.
inline constexpr float levelStepDb = 0.5f;

juce::var roundedArrayToVar(std::span<const float> values, float step);
juce::var roundedPairToVar(float first, float second);
juce::var waveToVar(const DriveScope::Waveform& waveform);
juce::var bandsToVar(const DeEssScope::Bands& bandsDb);

} // namespace tarnovela
