#pragma once

#include "DSP/Lanes.h"
#include "DSP/Lfo.h"
#include "DSP/Random.h"
#include "DSP/Svf.h"

#include <bit>
#include <span>

/// The reverbs keep four springs, or four lines, in the lanes of a vector. Their echoes take far longer to come round
/// than a control interval lasts, so each step can work through a run of samples with its state in registers.
namespace tarnovela::dsp {

template <typename T> using PerLane = std::array<T, floatLanes>;

inline constexpr int reverbControlSamples = 32;
using LaneRun = std::span<Float4>;
using ConstLaneRun = std::span<const Float4>;

/// Room for a run, which never reaches across an update of the controls.
using LaneBuffer = std::array<Float4, reverbControlSamples>;

inline LaneRun runOf(LaneBuffer& buffer, std::size_t length) noexcept { return {buffer.data(), length}; }

/// The vector of `valueOf(0)` to `valueOf(3)`.
template <typename ValueOf> Float4 eachLane(ValueOf&& valueOf) noexcept {
    return {static_cast<float>(valueOf(0)), static_cast<float>(valueOf(1)), static_cast<float>(valueOf(2)),
            static_cast<float>(valueOf(3))};
}

/// The high-pass of `FirstOrderFilter`.
struct HighPassLanes {
    void setCutoff(double frequencyHz, double sampleRate) noexcept {
        const double g = prewarpedGain(frequencyHz, sampleRate);
        stateGain = static_cast<float>(2.0 * g / (1.0 + g));
        outputGain = static_cast<float>(1.0 / (1.0 + g));
    }

    void reset() noexcept { state = 0.0f; }

    Float4 process(Float4 x) noexcept {
        const Float4 difference = x - state;
        state += difference * stateGain;
        return difference * outputGain;
    }

    Float4 stateGain = 0.0f, outputGain = 1.0f, state = 0.0f;
};

/// `SvfIntegrators`, written as steps that are added to the states: that keeps a low corner true in single precision.
struct SvfLanes {
    struct Outputs {
        Float4 band, low;
    };

    /// `damping` is 0.5 / Q.
    void setCutoff(double frequencyHz, double damping, double sampleRate) noexcept {
        SvfIntegrators exact;
        exact.setCoefficients(prewarpedGain(frequencyHz, sampleRate), 2.0 * damping);
        leak = static_cast<float>(1.0 - exact.a1);
        a2 = static_cast<float>(exact.a2);
        a3 = static_cast<float>(exact.a3);
    }

    void reset() noexcept { s1 = s2 = 0.0f; }

    Outputs tick(Float4 x) noexcept {
        const Float4 drive = x - s2;
        const Float4 bandStep = a2 * drive - leak * s1, lowStep = a3 * drive + a2 * s1;
        const Outputs outputs{s1 + bandStep, s2 + lowStep};
        s1 = outputs.band + bandStep;
        s2 = outputs.low + lowStep;
        return outputs;
    }

    Float4 leak = 0.0f, a2 = 0.0f, a3 = 0.0f, s1 = 0.0f, s2 = 0.0f;
};

/// Four slow parabolic sines. Their phases would drift in single precision, which only bridges one control interval.
class LfoLanes {
public:
    void start(const PerLane<Phasor>& newPhasors) noexcept {
        phasors = newPhasors;
        increments = eachLane([this](int k) { return phasors[k].increment; });
        elapsed = 0.0f;
    }

    /// To be called once in each control interval.
    void catchUp() noexcept {
        const double samples = lanesOf(elapsed)[0];
        phases = eachLane([&](int k) { return phasors[k].advanceBy(phasors[k].increment * samples); });
        elapsed = 0.0f;
    }

    /// A phase that has passed 1 since the last `catchUp` starts the next cycle, as the phasor itself would.
    Float4 next() noexcept {
        elapsed += 1.0f;
        const Float4 phase = phases + increments * elapsed;
        return parabolicSine(xsimd::select(phase >= 1.0f, phase - 1.0f, phase));
    }

private:
    PerLane<Phasor> phasors;
    Float4 phases = 0.0f, increments = 0.0f, elapsed = 0.0f;
};

/// The four `SlowNoise`s side by side, each with the very arithmetic that it has alone.
class SlowNoiseLanes {
public:
    explicit SlowNoiseLanes(const PerLane<SlowNoise>& noises) noexcept {
        const auto each = [&noises](auto member) {
            return std::array{member(noises[0]), member(noises[1]), member(noises[2]), member(noises[3])};
        };
        states = Int4::load_unaligned(
            each([](const SlowNoise& n) { return std::bit_cast<std::int32_t>(n.random.state); }).data());
        const auto values = each([](const SlowNoise& n) { return n.filter.value; });
        const auto coefficients = each([](const SlowNoise& n) { return n.filter.coefficient; });
        const auto scales = each([](const SlowNoise& n) { return n.scale; });
        for (int half = 0; half < 2; ++half) {
            filterValues[half] = Double2::load_unaligned(values.data() + 2 * half);
            filterCoefficients[half] = Double2::load_unaligned(coefficients.data() + 2 * half);
            noiseScales[half] = Double2::load_unaligned(scales.data() + 2 * half);
        }
    }

    void storeInto(PerLane<SlowNoise>& noises) const noexcept {
        const auto newStates = lanesOf(states);
        for (int half = 0; half < 2; ++half) {
            const auto values = lanesOf(filterValues[half]);
            for (int k = 0; k < 2; ++k) {
                noises[2 * half + k].filter.value = values[k];
                noises[2 * half + k].random.state = std::bit_cast<std::uint32_t>(newStates[2 * half + k]);
            }
        }
    }

    Float4 next() noexcept {
        states = Int4{_mm_add_epi32(multipliedLow(states, Int4(1664525)), Int4(1013904223))};
        const __m128 uniform = Float4{_mm_cvtepi32_ps(states)} * 4.656613e-10f;
        const std::array<Double2, 2> targets{Double2{_mm_cvtps_pd(uniform)},
                                             Double2{_mm_cvtps_pd(_mm_movehl_ps(uniform, uniform))}};
        std::array<Float4, 2> scaled;
        for (int half = 0; half < 2; ++half) {
            filterValues[half] += (targets[half] - filterValues[half]) * filterCoefficients[half];
            scaled[half] = Float4{_mm_cvtpd_ps(filterValues[half] * noiseScales[half])};
        }
        return Float4{_mm_movelh_ps(scaled[0], scaled[1])};
    }

private:
    /// The low halves of the products, which SSE2 has no single instruction for.
    static Int4 multipliedLow(Int4 a, Int4 b) noexcept {
        const __m128i even = _mm_mul_epu32(a, b);
        const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
        constexpr int lowWords = _MM_SHUFFLE(0, 0, 2, 0);
        return Int4{_mm_unpacklo_epi32(_mm_shuffle_epi32(even, lowWords), _mm_shuffle_epi32(odd, lowWords))};
    }

    Int4 states;
    std::array<Double2, 2> filterValues, filterCoefficients, noiseScales;
};

} // namespace tarnovela::dsp
