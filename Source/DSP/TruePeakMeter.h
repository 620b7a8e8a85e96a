#pragma once

#include "DSP/Lanes.h"
#include "DSP/Math.h"

#include <array>
#include <cstring>

namespace tarnovela::dsp {

/// Estimates the peaks that lie between the samples, with the interpolation filter of ITU-R BS.1770-4, Annex 2.
class TruePeakMeter {
public:
    enum class Mode { fourPhases, twoPhases, off };

    /// The higher the rate, the less a peak can hide between two samples.
    static constexpr Mode modeFor(double sampleRate) noexcept {
        if (sampleRate < 88200.0) return Mode::fourPhases;
        return sampleRate < 176400.0 ? Mode::twoPhases : Mode::off;
    }

    /// How late the estimate is.
    static constexpr int delaySamples(Mode mode) noexcept { return mode == Mode::off ? 0 : tapCount / 2; }

    /// The most samples that one call to `raise` takes.
    static constexpr int maxRun = 64;

    /// Whether the sample itself, as late as the estimate, counts as a peak too.
    enum class Samples { ignored, counted };

    static constexpr int tapCount = 12;

    /// How many samples before a run its estimates depend on.
    static constexpr int pastLength = tapCount - 1;

    void reset() noexcept { history = {}; }

    /// Raises each of `peaks` to the estimate around the sample of `input` at the same place, `delaySamples` late, and
    /// each of `estimates`, if given, to the estimate alone. Four outputs are worked out at once, in the lanes of one
    /// vector.
    void raise(const float* input, float* peaks, int count, int channel, Samples samples,
               float* estimates = nullptr) noexcept {
        float* const line = history[channel].data();
        std::memcpy(line + pastLength, input, sizeof(float) * static_cast<std::size_t>(count));
        const bool countsSamples = samples == Samples::counted && mode != Mode::off;
        for (int start = 0; start < count; start += floatLanes) {
            const int lanes = std::min(floatLanes, count - start);
            const Float4 estimate = peakAt(line + start);
            if (estimates != nullptr) raiseLanes(estimates + start, estimate, lanes);
            const Float4 peak =
                countsSamples ? xsimd::max(estimate, xsimd::abs(load4(sampleAt(line + start)))) : estimate;
            raiseLanes(peaks + start, peak, lanes);
        }
        keepPast(count, channel);
    }

    /// Takes in the samples as `raise` does, for when their estimates are known already.
    void remember(const float* input, int count, int channel) noexcept {
        std::memcpy(history[channel].data() + pastLength, input, sizeof(float) * static_cast<std::size_t>(count));
        keepPast(count, channel);
    }

    Mode mode = Mode::fourPhases;

private:
    static constexpr int foldedTapCount = tapCount / 2;
    static constexpr float tapUnit = 1.0f / 8192.0f;

    /// The first phase and the last are each other's mirror image, and so are the middle two.
    static constexpr std::array<float, tapCount> firstPhase{14,   90,   -161, 272,  -487, 1125,
                                                            7964, -838, 390,  -218, 122,  -68};
    static constexpr std::array<float, tapCount> secondPhase{-239, 240,   -424, 730,  -1364, 3810,
                                                             6388, -1641, 832,  -477, 271,   -155};

    /// A mirrored pair is the sum and the difference of a symmetric filter and an antisymmetric one, each of which
    /// needs only half the taps: one multiplication for the two samples that share a tap.
    struct FoldedPair {
        explicit FoldedPair(const std::array<float, tapCount>& phase) noexcept {
            for (int k = 0; k < foldedTapCount; ++k) {
                even[k] = (phase[k] + phase[tapCount - 1 - k]) * 0.5f * tapUnit;
                odd[k] = (phase[k] - phase[tapCount - 1 - k]) * 0.5f * tapUnit;
            }
        }
        std::array<float, foldedTapCount> even, odd;
    };
    static inline const std::array<FoldedPair, 2> pairs{FoldedPair{firstPhase}, FoldedPair{secondPhase}};

    /// `line` holds the eleven samples before the first of the four.
    static const float* sampleAt(const float* line) noexcept {
        return line + pastLength - delaySamples(Mode::fourPhases);
    }

    Float4 peakAt(const float* line) const noexcept {
        if (mode == Mode::off) return xsimd::abs(load4(line + pastLength));

        std::array<Float4, 2> even{Float4(0.0f), Float4(0.0f)}, odd{Float4(0.0f), Float4(0.0f)};
        for (int k = 0; k < foldedTapCount; ++k) {
            const Float4 newer = load4(line + pastLength - k), older = load4(line + k);
            const Float4 sum = newer + older, difference = newer - older;
            for (int pair = 0; pair < 2; ++pair) {
                even[pair] += pairs[pair].even[k] * sum;
                odd[pair] += pairs[pair].odd[k] * difference;
            }
        }
        // The larger of a mirrored pair is |even| + |odd|. At a lower rate only the first and the third phase count.
        if (mode == Mode::twoPhases) return xsimd::max(xsimd::abs(even[0] + odd[0]), xsimd::abs(even[1] - odd[1]));
        return xsimd::max(xsimd::abs(even[0]) + xsimd::abs(odd[0]), xsimd::abs(even[1]) + xsimd::abs(odd[1]));
    }

    /// Moves the last samples taken in to the front, where the next run looks back at them.
    void keepPast(int count, int channel) noexcept {
        float* const line = history[channel].data();
        std::memmove(line, line + count, sizeof(float) * pastLength);
    }

    static void raiseLanes(float* peaks, Float4 candidates, int count) noexcept {
        if (count == floatLanes) return store4(peaks, xsimd::max(candidates, load4(peaks)));
        const auto lanes = lanesOf(candidates);
        for (int lane = 0; lane < count; ++lane) peaks[lane] = std::max(peaks[lane], lanes[lane]);
    }

    /// The samples before this call, then this call's, and room for a last vector that runs past them.
    std::array<std::array<float, pastLength + maxRun + floatLanes>, maxChannels> history{};
};

} // namespace tarnovela::dsp
