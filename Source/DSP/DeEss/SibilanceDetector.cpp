/*
 * Prepares, tunes and clears the two sibilance measures whose per-sample steps are inline in the
 * header; `prepare` must come first, as later steps use its sample rate.
 */
#include "DSP/DeEss/SibilanceDetector.h"

#include "DSP/OnePole.h"

namespace tarnovela::dsp {
namespace {

constexpr double rumbleHz = 250.0;
constexpr double crossingRateSeconds = 0.005;

constexpr double fastPowerSeconds = 0.002;
constexpr double slowPowerSeconds = 0.01;

} // namespace

void SibilanceMeter::prepare(double rate) noexcept {
    sampleRate = rate;
    // The pole of a one-pole high-pass: at 48 kHz, exp(−2π · 250 / 48000) ≈ 0.968.
    rumbleCoefficient = static_cast<float>(std::exp(-twoPi * rumbleHz / rate));
    rateCoefficient = followCoefficient(crossingRateSeconds, rate);
}

void SibilanceMeter::reset() noexcept {
    previous = withoutRumble = crossingsPerSample = 0.0f;
    wasNegative = false;
}

void SibilanceDetector::prepare(double sampleRate) noexcept {
    bandFilter.sampleRate = highFilter.sampleRate = sampleRate;
    const float fast = followCoefficient(fastPowerSeconds, sampleRate);
    const float slow = followCoefficient(slowPowerSeconds, sampleRate);
    bandCoefficients = fast;
    // Lanes are left slow, right slow, left fast, right fast; `next` splits them by halves.
    fullCoefficients = Float4{slow, slow, fast, fast};
}

void SibilanceDetector::tune(double frequencyHz, double q, double prewarped) noexcept {
    bandFilter.setFrequencyQ(frequencyHz, q, prewarped);
    highFilter.setFrequencyQ(frequencyHz, highBandQ, prewarped);
}

void SibilanceDetector::reset() noexcept {
    bandFilter.reset();
    highFilter.reset();
    // A NaN would otherwise stay in these recursive averages for good.
    powers = {};
}

} // namespace tarnovela::dsp
