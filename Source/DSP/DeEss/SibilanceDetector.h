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
    void tune(double frequencyHz, double q) noexcept {
        tune(frequencyHz, q, prewarpedGain(frequencyHz, bandFilter.sampleRate));
    }

    /// With the prewarped gain of that frequency already worked out.
    void tune(double frequencyHz, double q, double prewarped) noexcept;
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
        for (int channel = 0; channel < maxChannels; ++channel) {
            reading.band.signal[channel] = signal[bandLane(channel)];
            reading.high.signal[channel] = signal[highLane(channel)];
        }

        // Each lane pairs a band's power with its channel's full-band powers, so that one division serves all four.
        const Float4 slow{_mm_movelh_ps(powers.full, powers.full)};
        const Float4 fast{_mm_movehl_ps(powers.full, powers.full)};
        const Lanes4 inUse{_mm_castsi128_ps(channelLanes(numChannels))};
        const Float4 sums = (powers.bands + swappedHalves(powers.bands)) + fast;
        if (xsimd::any(inUse && !xsimd::isfinite(sums))) return false;

        // The reference rises as fast as the bands and falls more slowly, so no edge of a word looks like an "s".
        // This lane order keeps the choice of `std::max`(slow, fast) for a NaN.
        const Float4 reference{_mm_max_ps(fast, slow)};
        constexpr float faintestReferencePower = 1e-7f;
        const auto valid = (reference > faintestReferencePower) && inUse;
        const auto ratios = lanesOf(xsimd::select(valid, powers.bands / reference, Float4(0.0f)));
        const auto noted = lanesOf(xsimd::select(valid, powers.bands, Float4(0.0f)));
        reading.band.ratio = std::max(ratios[bandLane(0)], ratios[bandLane(1)]);
        reading.high.ratio = std::max(ratios[highLane(0)], ratios[highLane(1)]);
        reading.band.power = std::max(noted[bandLane(0)], noted[bandLane(1)]);
        reading.high.power = std::max(noted[highLane(0)], noted[highLane(1)]);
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

    using Lanes4 = Float4::batch_bool_type;

    /// All ones in the lanes of the channels in use.
    static __m128i channelLanes(int numChannels) noexcept {
        return numChannels > 1 ? _mm_set1_epi32(-1) : _mm_set_epi32(0, -1, 0, -1);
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
