#include "DSP/DeEss/SibilanceDetector.h"

#include "DSP/OnePole.h"

#include <utility>

namespace tarnovela::dsp {
namespace {

constexpr double rumbleHz = 250.0;
constexpr double crossingRateSeconds = 0.005;
constexpr double vowelCrossingsPerSecond = 6000.0;
constexpr double hissCrossingsPerSecond = 10000.0;

constexpr double fastPowerSeconds = 0.002;
constexpr double slowPowerSeconds = 0.01;
constexpr float faintestReferencePower = 1e-7f;
constexpr float faintestRatio = 1e-10f;

void followPower(float& power, float sample, float coefficient) noexcept {
    power += (sample * sample - power) * coefficient;
}

void noteChannel(BandReading& reading, float power, float referencePower) noexcept {
    if (referencePower <= faintestReferencePower) return;
    reading.ratio = std::max(reading.ratio, power / referencePower);
    reading.power = std::max(reading.power, power);
}

} // namespace

void SibilanceMeter::prepare(double rate) noexcept {
    sampleRate = rate;
    rumbleCoefficient = static_cast<float>(std::exp(-twoPi * rumbleHz / rate));
    rateCoefficient = followCoefficient(crossingRateSeconds, rate);
}

void SibilanceMeter::reset() noexcept {
    previous = withoutRumble = crossingsPerSample = 0.0f;
    wasNegative = false;
}

float SibilanceMeter::next(float mono) noexcept {
    withoutRumble = (withoutRumble + mono - std::exchange(previous, mono)) * rumbleCoefficient;
    const bool negative = withoutRumble < 0.0f;
    const bool crossed = negative != std::exchange(wasNegative, negative);
    crossingsPerSample += (oneIf(crossed) - crossingsPerSample) * rateCoefficient;
    return static_cast<float>(smoothStep((crossingsPerSample * sampleRate - vowelCrossingsPerSecond) /
                                         (hissCrossingsPerSecond - vowelCrossingsPerSecond)));
}

float BandReading::relativeLevelDb() const noexcept {
    return ratio > faintestRatio ? 10.0f * std::log10(ratio) : displayFloorDb;
}

void SibilanceDetector::prepare(double sampleRate) noexcept {
    bandFilter.sampleRate = highFilter.sampleRate = sampleRate;
    fastCoefficient = followCoefficient(fastPowerSeconds, sampleRate);
    slowCoefficient = followCoefficient(slowPowerSeconds, sampleRate);
}

void SibilanceDetector::tune(double frequencyHz, double q) noexcept {
    bandFilter.setFrequencyQ(frequencyHz, q);
    highFilter.setFrequencyQ(frequencyHz, highBandQ);
}

void SibilanceDetector::reset() noexcept {
    bandFilter.reset();
    highFilter.reset();
    powers = {};
}

std::optional<SibilanceDetector::Reading> SibilanceDetector::next(const Frame& input, int numChannels) noexcept {
    Reading reading;
    for (int channel = 0; channel < numChannels; ++channel) {
        const float x = input[channel];
        reading.band.signal[channel] = static_cast<float>(bandFilter.tick(x, channel).normalisedBand);
        reading.high.signal[channel] = static_cast<float>(highFilter.tick(x, channel).high);

        Powers& power = powers[channel];
        followPower(power.band, reading.band.signal[channel], fastCoefficient);
        followPower(power.high, reading.high.signal[channel], fastCoefficient);
        followPower(power.fullSlow, x, slowCoefficient);
        followPower(power.fullFast, x, fastCoefficient);
        if (!std::isfinite(power.band + power.high + power.fullFast)) return std::nullopt;

        // The reference rises as fast as the bands and falls more slowly, so no edge of a word looks like an "s".
        const float reference = std::max(power.fullSlow, power.fullFast);
        noteChannel(reading.band, power.band, reference);
        noteChannel(reading.high, power.high, reference);
    }
    if (!std::isfinite(reading.band.ratio + reading.high.ratio)) return std::nullopt;
    return reading;
}

} // namespace tarnovela::dsp
