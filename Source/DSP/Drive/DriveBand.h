#pragma once

#include "DSP/ControlClock.h"
#include "DSP/Lanes.h"
#include "DSP/Ramps.h"

namespace tarnovela::dsp {

/// The framework's first-order trapezoidal low-pass, to the bit, with channels side by side in the lanes. A high-pass
/// is what it leaves of its input.
struct TptLowPass {
    void setCutoff(float frequencyHz, double sampleRate) noexcept;
    void reset() noexcept { state = 0.0f; }

    Float4 process(Float4 x) noexcept {
        const Float4 v = (x - state) * gain;
        const Float4 y = v + state;
        state = y + v;
        return y;
    }

    float gain = 0.0f;
    Float4 state = 0.0f;
};

/// The framework's first-order IIR filter with its high-pass design, to the bit, with channels in the lanes.
struct DcBlocker {
    /// Allocates, through the framework's design.
    void prepare(double sampleRate, float frequencyHz);
    void reset() noexcept { state = 0.0f; }

    Float4 process(Float4 x) noexcept {
        const Float4 y = b0 * x + state;
        state = b1 * x - a1 * y;
        return y;
    }

    float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f;
    Float4 state = 0.0f;
};

/// Picks the part of the voice that is saturated. The tone control raises its lower edge or lowers its upper one.
class DriveBand {
public:
    void prepare(double rate);

    /// Clears the filters and puts the edges where the tone has them, without a glide.
    void reset(float tone) noexcept;
    void glideTo(float tone) noexcept;

    /// Call once per sample, before its channels.
    void advance() noexcept;

    /// Each lane is a channel of its own.
    Float4 process(Float4 x) noexcept { return lowPass.process(x - highPass.process(x)); }

private:
    double sampleRate = 0.0;
    TptLowPass highPass, lowPass;
    RatioRamp lowerEdgeHz, upperEdgeHz;
    ControlClock<16> tuningClock;
};

} // namespace tarnovela::dsp
