#pragma once

#include "support/Signals.h"

#include <span>

namespace tarnovela::test {

using Samples = std::span<const float>;

/// Throws when the stretch does not lie inside the signal.
Samples between(Samples signal, double fromSeconds, double toSeconds, double sampleRate = testRate);

/// Silence reads as minus infinity, and a NaN stays one, so that it fails every comparison.
double dbOf(double gain);
double rmsDb(Samples signal);
double peakDb(Samples signal);

/// The peak level of the one frequency in the signal, through a window whose leakage lies below −90 dB.
double toneDb(Samples signal, double frequencyHz, double sampleRate = testRate);

/// What is left after subtracting `reference`, relative to it.
double residualDb(Samples signal, Samples reference);

/// The largest jump from one sample to the next. A click stands out against that of the undisturbed signal.
double largestStep(Samples signal);

/// The delay, from 0 to `longestSamples`, at which `output` is most like `input`.
int delayBetween(Samples input, Samples output, int longestSamples);

bool allFinite(Samples signal);
bool allFinite(const Audio& audio);

} // namespace tarnovela::test
