#include "DSP/Limiter/LimiterGain.h"

namespace tarnovela::dsp {
namespace {

constexpr double holdMs = 10.0;
constexpr double releaseSplitGain = 0.7079457843841379; ///< −3 dB.

/// The release only ever approaches unity, and a signal below the ceiling should pass bit for bit.
constexpr float nearlyUnity = 0.999999f;

} // namespace

void LimiterPeakDetector::prepare(double sampleRate) {
    truePeaks.mode = TruePeakMeter::modeFor(sampleRate);
    for (auto& line : alignment) line.prepare(TruePeakMeter::delaySamples(truePeaks.mode) + 1);
}

void LimiterPeakDetector::reset() noexcept {
    truePeaks.reset();
    for (auto& line : alignment) line.clear();
}

float LimiterPeakDetector::next(const Frame& input, int numChannels) noexcept {
    float peak = 0.0f;
    for (int channel = 0; channel < numChannels; ++channel) {
        const float aligned = alignment[channel].delayed(input[channel], TruePeakMeter::delaySamples(truePeaks.mode));
        peak = std::max({peak, std::abs(aligned), truePeaks.measure(input[channel], channel)});
    }
    truePeaks.advance();
    return peak;
}

void LimiterRelease::setReleaseMs(float ms, double sampleRate) noexcept {
    const double seconds = ms * 0.001;
    upperCoefficient = 1.0 / (sampleRate * seconds + 1.0);
    lowerCoefficient = 1.0 / (sampleRate * seconds * std::clamp(10.0 * seconds, 0.3, 3.0) + 1.0);
}

float LimiterRelease::next(double allowedGain) noexcept {
    const double upperTarget = std::max(releaseSplitGain, allowedGain);
    upperGain += (upperTarget - upperGain) * upperCoefficient;
    lowerGain += (allowedGain / upperTarget - lowerGain) * lowerCoefficient;
    const auto gain = static_cast<float>(std::min(upperGain * lowerGain, allowedGain));
    return gain > nearlyUnity ? 1.0f : gain;
}

void LimiterAttack::prepare(double sampleRate, int lookaheadSamples) {
    const int window = lookaheadSamples + 1 + roundToInt(msToSamples(holdMs, sampleRate));
    heldPeak.prepare(window);
    heldPeak.setWindow(window);
    for (auto& box : boxes) {
        box.prepare(lookaheadSamples / 2);
        box.setLength(lookaheadSamples / 2);
    }
}

void LimiterAttack::reset() noexcept {
    heldPeak.clear();
    for (auto& box : boxes) box.reset(1.0f);
}

float LimiterAttack::next(float peak, float ceiling) noexcept {
    const float held = heldPeak.push(peak);
    return boxes[1].push(boxes[0].push(held <= ceiling ? 1.0f : ceiling / held));
}

} // namespace tarnovela::dsp
