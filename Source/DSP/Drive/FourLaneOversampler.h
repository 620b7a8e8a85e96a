#pragma once

#include "DSP/Lanes.h"

#include <span>
#include <utility>
#include <vector>

namespace tarnovela::dsp {

struct StageDesign {
    float transitionWidth, stopbandDb;
};

/// One polyphase half-band filter of the framework's design, at its finest: a chain of first-order all-passes for the
/// even samples of the fast rate and one for the odd, for four signals side by side. The lengths are fixed, so that
/// the chains unroll and a copy of the filter can keep its states in registers for a run of samples.
template <int EvenCount, int OddCount> struct HalfBandAllpasses {
    static constexpr int count = EvenCount + OddCount;

    /// Allocates, through the framework's design, which must have these lengths.
    void design(const StageDesign& stage);
    void reset() noexcept { states.fill(0.0f); }

    /// What the framework does at the end of each block, so that a fading tail does not turn into denormals.
    void snapToZero() noexcept;

    Float4 even(Float4 x) noexcept { return chain<0, EvenCount>(x); }
    Float4 odd(Float4 x) noexcept { return chain<EvenCount, count>(x); }

private:
    template <int First, int End> Float4 chain(Float4 x) noexcept {
        for (int n = First; n < End; ++n) {
            const Float4 y = alphas[n] * x + states[n];
            states[n] = x - alphas[n] * y;
            x = y;
        }
        return x;
    }

    std::array<Float4, count> alphas{}, states{};
};

/// The framework's first-order Thiran all-pass, which tops the trip up to a whole number of samples.
struct ThiranDelay {
    void setDelay(float samples) noexcept;
    void reset() noexcept { previousInput = previousOutput = 0.0f; }

    Float4 process(Float4 x) noexcept {
        if (!active) return x;
        previousOutput = std::exchange(previousInput, x) + alpha * (x - previousOutput);
        return previousOutput;
    }

    bool active = false;
    float alpha = 0.0f;
    Float4 previousInput = 0.0f, previousOutput = 0.0f;
};

/// Takes four signals up to four times the rate and back, as the framework's two-stage polyphase oversampler does with
/// integer latency, to the bit. The way up and each way down keep their own states, so one way up feeds two ways down.
class FourLaneOversampler {
public:
    static constexpr int factor = 4;
    static constexpr int waysDown = 2;

    /// Allocates.
    void prepare(int maxSamples);
    void reset() noexcept;
    int latencySamples() const noexcept { return latency; }

    /// The `factor` fast samples of each input sample, in order. They live until the next call.
    std::span<Float4> up(std::span<const Float4> input) noexcept;

    /// `fast` holds `factor` samples for each one of `output`.
    void down(int way, std::span<const Float4> fast, std::span<Float4> output) noexcept;

private:
    // The lengths that the framework's design gives each stage.
    using ToHalf = HalfBandAllpasses<4, 3>;
    using ToFast = HalfBandAllpasses<3, 2>;
    using FromFast = HalfBandAllpasses<2, 2>;
    using FromHalf = HalfBandAllpasses<3, 3>;

    /// Half the rate: the odd path's output waits for the next even sample.
    template <typename Filter> struct Decimator {
        Filter filter;
        Float4 heldOdd = 0.0f;

        void reset() noexcept {
            filter.reset();
            heldOdd = 0.0f;
        }

        Float4 next(Float4 even, Float4 odd) noexcept {
            const Float4 y = (heldOdd + filter.even(even)) * 0.5f;
            heldOdd = filter.odd(odd);
            return y;
        }
    };

    struct WayDown {
        Decimator<FromFast> fromFast;
        Decimator<FromHalf> fromHalf;
        ThiranDelay topUp;
    };

    ToHalf toHalf;
    ToFast toFast;
    std::array<WayDown, waysDown> ways;
    std::vector<Float4> fastSamples;
    int latency = 0;
};

} // namespace tarnovela::dsp
