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

void followPower(Float4& power, Float4 sample, Float4 coefficient) noexcept {
    power += (sample * sample - power) * coefficient;
}

constexpr int bandLane(int channel) noexcept { return channel; }
constexpr int highLane(int channel) noexcept { return maxChannels + channel; }
constexpr int slowLane(int channel) noexcept { return channel; }
constexpr int fastLane(int channel) noexcept { return maxChannels + channel; }

/// One step of both channels of a filter, with the rounding of one channel at a time.
StereoIntegrators::Outputs stepBoth(SvfIntegrators& integrators, Double2 x) noexcept {
    StereoIntegrators stereo{integrators};
    const auto outputs = stereo.step(x);
    stereo.storeStates(integrators);
    return outputs;
}

/// Two pairs of doubles as four floats, each rounded once.
Float4 asFloats(Double2 low, Double2 high) noexcept {
    return Float4{_mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high))};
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
    const float fast = followCoefficient(fastPowerSeconds, sampleRate);
    const float slow = followCoefficient(slowPowerSeconds, sampleRate);
    bandCoefficients = fast;
    fullCoefficients = Float4{slow, slow, fast, fast};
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

bool SibilanceDetector::next(Frame input, int numChannels, Reading& reading) noexcept {
    // A lone channel leaves the second lanes silent, and their states at 0.
    const float right = numChannels > 1 ? input[1] : 0.0f;
    const Float4 signals = filtered(Double2{static_cast<double>(input[0]), static_cast<double>(right)});
    const Float4 samples{input[0], right, input[0], right};
    followPower(powers.bands, signals, bandCoefficients);
    followPower(powers.full, samples, fullCoefficients);

    const auto signal = lanesOf(signals);
    const auto bands = lanesOf(powers.bands);
    const auto full = lanesOf(powers.full);
    reading = {};
    for (int channel = 0; channel < numChannels; ++channel) {
        reading.band.signal[channel] = signal[bandLane(channel)];
        reading.high.signal[channel] = signal[highLane(channel)];
        const float band = bands[bandLane(channel)], high = bands[highLane(channel)];
        if (!std::isfinite(band + high + full[fastLane(channel)])) return false;

        // The reference rises as fast as the bands and falls more slowly, so no edge of a word looks like an "s".
        const float reference = std::max(full[slowLane(channel)], full[fastLane(channel)]);
        noteChannel(reading.band, band, reference);
        noteChannel(reading.high, high, reference);
    }
    return std::isfinite(reading.band.ratio + reading.high.ratio);
}

/// The band and the high band of both channels.
Float4 SibilanceDetector::filtered(Double2 x) noexcept {
    const auto inBand = stepBoth(bandFilter.integrators, x);
    const auto inHigh = stepBoth(highFilter.integrators, x);
    const Double2 band = bandFilter.k * inBand.band;
    const Double2 high = x - highFilter.k * inHigh.band - inHigh.low;
    return asFloats(band, high);
}

} // namespace tarnovela::dsp
