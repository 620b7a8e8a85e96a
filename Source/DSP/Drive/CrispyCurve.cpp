/*
 * Measures how much the drive curve changes the level of a test sine and tabulates the gain that
 * undoes it. The constructor does the costly part, one full sine period per entry, so that
 * compensationFor() only has to interpolate.
 */
#include "DSP/Drive/CrispyCurve.h"

#include "DSP/Math.h"

namespace tarnovela::dsp {

DriveCompensation::DriveCompensation() noexcept {
    // Includes both ends, so drive 1 has an entry of its own.
    for (int i = 0; i <= steps; ++i) table[i] = compensationExact(static_cast<float>(i) / steps);
}

float DriveCompensation::compensationExact(float drive) noexcept {
    constexpr int periodSamples = 480;
    constexpr double referencePeakDb = -12.0;
    const double peak = dbToGain(referencePeakDb);
    const CrispyCurve curve = CrispyCurve::at(drive);

    double inputEnergy = 0.0, outputSum = 0.0, outputEnergy = 0.0;
    for (int k = 0; k < periodSamples; ++k) {
        const double x = peak * std::sin(twoPi * k / periodSamples);
        const double y = curve(static_cast<float>(x));
        inputEnergy += x * x;
        outputSum += y;
        outputEnergy += y * y;
    }

    // The mean is left out, as the DC blocker takes it away.
    const double mean = outputSum / periodSamples;
    const double variance = outputEnergy / periodSamples - mean * mean;
    // A curve output without any variation gives 1 instead of a division by zero.
    return variance > 0.0 ? static_cast<float>(std::sqrt(inputEnergy / periodSamples / variance)) : 1.0f;
}

float DriveCompensation::compensationFor(float drive) const noexcept {
    const float position = clampToUnit(drive) * steps;
    // Drive 1 gives position 128; holding the index at 127 keeps the upper neighbour inside the
    // table, with a weight of 1.
    const int below = std::min(static_cast<int>(position), steps - 1);
    return crossfade(table[below], table[below + 1], position - static_cast<float>(below));
}

} // namespace tarnovela::dsp
