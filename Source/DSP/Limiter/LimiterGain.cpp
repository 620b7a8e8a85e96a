/*
 * Measures peaks, sizes the attack's hold and smoothing, and sets the pace of the release. The
 * detector's peaks feed the attack, whose gain the release takes as its upper limit. Each class
 * keeps state between runs, so audio must arrive in order.
 */
#include "DSP/Limiter/LimiterGain.h"

namespace tarnovela::dsp {
namespace {

constexpr double holdMs = 10.0;
} // namespace

void LimiterPeakDetector::prepare(double sampleRate) {
    truePeaks.mode = TruePeakMeter::modeFor(sampleRate);
    reset();
}

void LimiterPeakDetector::measure(const std::array<const float*, maxChannels>& input, int numChannels, float* peaks,
                                  float* estimates, int count) noexcept {
    std::fill_n(peaks, count, 0.0f);
    std::fill_n(estimates, count, 0.0f);
    for (int channel = 0; channel < numChannels; ++channel)
        truePeaks.raise(input[channel], peaks, count, channel, TruePeakMeter::Samples::counted, estimates);
}

void LimiterRelease::setReleaseMs(float ms, double sampleRate) noexcept {
    const double seconds = ms * 0.001;
    upperCoefficient = 1.0 / (sampleRate * seconds + 1.0);
    // Gain below the split recovers at a scaled time: 60 ms gives a factor of 0.6, so 36 ms.
    lowerCoefficient = 1.0 / (sampleRate * seconds * std::clamp(10.0 * seconds, 0.3, 3.0) + 1.0);
}

void LimiterRelease::nextAtUnity(float* gains, int count) noexcept {
    for (int i = 0; i < count; ++i) {
        const double upperBefore = upperGain, lowerBefore = lowerGain;
        gains[i] = next(1.0);
        // The comparison is exact because a tolerance would freeze the release before it had
        // settled.
        if (upperGain == upperBefore && lowerGain == lowerBefore)
            return std::fill(gains + i + 1, gains + count, gains[i]);
    }
}

void LimiterAttack::prepare(double sampleRate, int lookaheadSamples) {
    // The hold comes on top of the look-ahead, so a peak stays in the window after the ramp has
    // reached it.
    const int window = lookaheadSamples + 1 + roundToInt(msToSamples(holdMs, sampleRate));
    heldPeak.prepare(window);
    for (auto& box : boxes) {
        box.prepare(lookaheadSamples / 2);
        box.setLength(lookaheadSamples / 2);
    }
}

void LimiterAttack::reset() noexcept {
    heldPeak.clear();
    for (auto& box : boxes) box.reset(1.0f);
}

} // namespace tarnovela::dsp
