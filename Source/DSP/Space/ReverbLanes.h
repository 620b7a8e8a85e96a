#pragma once

#include "DSP/Lanes.h"
#include "DSP/Lfo.h"
#include "DSP/Svf.h"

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

} // namespace tarnovela::dsp
