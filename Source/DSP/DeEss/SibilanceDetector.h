#pragma once

#include "DSP/Block.h"
#include "DSP/Svf.h"

#include <utility>

namespace tarnovela::dsp {

// The steps that run on every sample are defined here, so that the de-esser's loop can take them in one piece.

/// How much the voice sounds like an "s" (0..1), judged by how often it crosses zero.
class SibilanceMeter {
public:
    void prepare(double rate) noexcept;
    void reset() noexcept;

    float next(float mono) noexcept {
        withoutRumble = (withoutRumble + mono - std::exchange(previous, mono)) * rumbleCoefficient;
        const bool negative = withoutRumble < 0.0f;
        const bool crossed = negative != std::exchange(wasNegative, negative);
        crossingsPerSample += (oneIf(crossed) - crossingsPerSample) * rateCoefficient;
        return static_cast<float>(smoothStep((crossingsPerSample * sampleRate - vowelCrossingsPerSecond) /
                                             (hissCrossingsPerSecond - vowelCrossingsPerSecond)));
    }

private:
    static constexpr double vowelCrossingsPerSecond = 6000.0;
    static constexpr double hissCrossingsPerSecond = 10000.0;

    double sampleRate = 0.0;
    float rumbleCoefficient = 0.0f, rateCoefficient = 0.0f;
    float previous = 0.0f;
    float withoutRumble = 0.0f;
    float crossingsPerSample = 0.0f;
    bool wasNegative = false;
};

/// What the detector found in one of its two bands.
struct BandReading {
    /// −100 dB when there is too little signal to tell.
    float relativeLevelDb() const noexcept {
        constexpr float faintestRatio = 1e-10f;
        return ratio > faintestRatio ? 10.0f * std::log10(ratio) : displayFloorDb;
    }

    Frame signal{};
    float ratio = 0.0f; ///< Of the band's power to that of the whole signal, in the channel where it is highest.
    float power = 0.0f;
};

/// Weighs the power around a frequency, and the power above it, against that of the whole signal. Being relative, the
/// result is the same for a whispered and for a belted "s".
class SibilanceDetector {
public:
    struct Reading {
        BandReading band, high;
    };

    /// The high-pass matches the shelf that acts on what it finds.
    static constexpr double highBandQ = 0.7071;

    void prepare(double sampleRate) noexcept;
    void tune(double frequencyHz, double q) noexcept;
    void reset() noexcept;

    /// False when the input is not finite, after which the detector needs a reset. The reading is filled in place,
    /// which spares a copy of it on every sample.
    bool next(Frame input, int numChannels, Reading& reading) noexcept {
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

private:
    /// Both channels in lanes: the band's and then the high band's, or the slow and then the fast full-band powers.
    struct Powers {
        Float4 bands = 0.0f, full = 0.0f;
    };

    static constexpr int bandLane(int channel) noexcept { return channel; }
    static constexpr int highLane(int channel) noexcept { return maxChannels + channel; }
    static constexpr int slowLane(int channel) noexcept { return channel; }
    static constexpr int fastLane(int channel) noexcept { return maxChannels + channel; }

    static void followPower(Float4& power, Float4 sample, Float4 coefficient) noexcept {
        power += (sample * sample - power) * coefficient;
    }

    static void noteChannel(BandReading& reading, float power, float referencePower) noexcept {
        constexpr float faintestReferencePower = 1e-7f;
        if (referencePower <= faintestReferencePower) return;
        reading.ratio = std::max(reading.ratio, power / referencePower);
        reading.power = std::max(reading.power, power);
    }

    /// One step of both channels of a filter, with the rounding of one channel at a time.
    static StereoIntegrators::Outputs stepBoth(SvfIntegrators& integrators, Double2 x) noexcept {
        StereoIntegrators stereo{integrators};
        const auto outputs = stereo.step(x);
        stereo.storeStates(integrators);
        return outputs;
    }

    /// The band and the high band of both channels, each rounded once to single precision.
    Float4 filtered(Double2 x) noexcept {
        const auto inBand = stepBoth(bandFilter.integrators, x);
        const auto inHigh = stepBoth(highFilter.integrators, x);
        const Double2 band = bandFilter.k * inBand.band;
        const Double2 high = x - highFilter.k * inHigh.band - inHigh.low;
        return Float4{_mm_movelh_ps(_mm_cvtpd_ps(band), _mm_cvtpd_ps(high))};
    }

    SimpleSvf bandFilter, highFilter;
    Powers powers;
    Float4 bandCoefficients = 0.0f, fullCoefficients = 0.0f;
};

} // namespace tarnovela::dsp
