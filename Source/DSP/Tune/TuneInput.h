#pragma once

#include "DSP/Block.h"
#include "DSP/Lanes.h"
#include "DSP/Math.h"
#include "DSP/SampleRing.h"

#include <array>
#include <span>

namespace tarnovela::dsp {

/// The recent input of the Tune stage, in the forms that the tracker and the shifters read. Positions are values of
/// `sampleCounter`.
class TuneInput {
public:
    /// The analysis also reads the input as means of `decimation` samples.
    void prepare(double sampleRate, int minimumLength, int decimation);
    void reset() noexcept;

    /// A sample that is not finite is taken as 0.
    void push(std::span<const float> samples) noexcept;

    /// The frames from `start` to `end` of `block`, as `push` takes them one at a time.
    void push(const Block& block, int start, int end) noexcept;

    /// Fills `destination` with what `delayed` gives from the position `first` on, which is at most the newest.
    void copyDelayed(int channel, std::int64_t first, std::span<float> destination) const noexcept;

    /// Silence for the time before the reset.
    float delayed(int channel, int delaySamples) const noexcept {
        const std::int64_t position = sampleCounter - 1 - delaySamples;
        return position < 0 ? 0.0f : inputRings[channel][position];
    }

    /// Stays far enough back that the interpolation meets no unwritten sample.
    float read(int channel, double position) const noexcept {
        return inputRings[channel].readCubic(std::min(position, static_cast<double>(sampleCounter - 3)));
    }

    /// What `read` gives for both channels at two positions, as the lanes {channel 0, channel 1} at `first`, then the
    /// same at `second`: the shifters read two heads at once, and the four reads share their arithmetic.
    Float4 readBoth(double first, double second) const noexcept {
        const auto newestReadable = static_cast<double>(sampleCounter - 3);
        const double positionA = std::min(first, newestReadable), positionB = std::min(second, newestReadable);
        const double wholeA = std::floor(positionA), wholeB = std::floor(positionB);
        const std::int64_t startA = static_cast<std::int64_t>(wholeA) - 1;
        const std::int64_t startB = static_cast<std::int64_t>(wholeB) - 1;

        // Each lane's four samples come in as one row; turned round, each tap of the curve is one vector.
        const auto [before, at, after, afterNext] =
            transposed(fourFrom(inputRings[0], startA), fourFrom(inputRings[1], startA),
                       fourFrom(inputRings[0], startB), fourFrom(inputRings[1], startB));
        const auto fractionA = static_cast<float>(positionA - wholeA);
        const auto fractionB = static_cast<float>(positionB - wholeB);
        return catmullRom(before, at, after, afterNext, Float4{fractionA, fractionA, fractionB, fractionB});
    }

    /// Fills `block` with the end of `analysisRing`.
    void copyLatest(std::span<float> block) const noexcept;

    /// Fills `block` with the latest means of `analysisRing`, the last of which ends with the newest sample when the
    /// sample counter is a multiple of the decimation.
    void copyLatestMeans(std::span<float> block) const noexcept;

    std::int64_t sampleCounter = 0; ///< Samples taken since the reset.
    SampleRing analysisRing;        ///< Mono, without rumble.
    SampleRing lowpassRing;         ///< The same without the upper formants: about one peak to a period.

private:
    /// The four samples from `start` on, which a cubic read takes.
    static Float4 fourFrom(const SampleRing& ring, std::int64_t start) noexcept {
        if (const float* run = ring.runAt(start, 4)) return load4(run);
        return {ring[start], ring[start + 1], ring[start + 2], ring[start + 3]};
    }

    struct RumbleFilter {
        float next(float x) noexcept {
            y1 = pole * (x - x1 + y1);
            x1 = x;
            return y1;
        }

        float pole = 0.0f, x1 = 0.0f, y1 = 0.0f;
    };

    struct TwoPoleLowPass {
        float next(float x) noexcept {
            s1 += (x - s1) * (1.0f - pole);
            return s2 += (s1 - s2) * (1.0f - pole);
        }

        float pole = 0.0f, s1 = 0.0f, s2 = 0.0f;
    };

    /// Keeps the means of the analysis signal as it comes, so that the analysis need not divide its whole window again.
    struct Means {
        void prepare(int minimumLength, int newDecimation);
        void reset() noexcept;
        void follow(float sample) noexcept;

        SampleRing ring;
        std::int64_t count = 0;
        int decimation = 1, samplesToGo = 1;
        float sum = 0.0f; ///< Of the samples since the last mean.
    };

    void take(std::span<const float> samples, RumbleFilter& rumble, TwoPoleLowPass& smoothing) noexcept;

    std::array<SampleRing, maxChannels> inputRings;
    Means means;
    RumbleFilter rumbleFilter;
    TwoPoleLowPass lowPass;
};

} // namespace tarnovela::dsp
