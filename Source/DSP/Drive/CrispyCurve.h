#pragma once

#include "DSP/Drive/CurveMath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarnovela::dsp {

/// The drive's transfer curve: a tanh into a power curve that steepens with the drive. A bias makes it lopsided at
/// moderate drive, which adds the even harmonics.
struct CrispyCurve {
    /// `drive` runs from 0, a plain tanh, to 1.
    static CrispyCurve at(float drive) noexcept {
        const float power = std::pow(2.0f * drive * drive + 1.0f, 4.0f);
        const float bias = drive / power;
        return {power, bias, satOdd(bias, power)};
    }

    static float satOdd(float x, float exponent) noexcept {
        return x > 0.0f ? 1.0f - std::pow(1.0f - x, exponent) : -(1.0f - std::pow(1.0f + x, exponent));
    }

    float operator()(float x) const noexcept {
        return satOdd(std::clamp(std::tanh(x) + bias, -1.0f, 1.0f), power) - offset;
    }

    /// The same, on four samples at once.
    Float4 operator()(Float4 x) const noexcept {
        const Float4 s = shaped(x);
        return finished(s, exponentOf(s));
    }

    // The vector form in three steps, for a run of samples to take each step in turn: the steps of one sample wait
    // for one another, and those of its neighbours do not.

    Float4 shaped(Float4 x) const noexcept {
        const Float4 lowest = -1.0f, highest = 1.0f;
        return xsimd::clip(xsimd::tanh(x) + bias, lowest, highest);
    }

    /// The base lies in 0..1 and the exponent above 1, which spares the general power its special cases. The base is
    /// 0 or at least 2^−24, never a denormal.
    Float4 exponentOf(Float4 shaped) const noexcept { return power * curveMath::logOfUnit(1.0f - xsimd::abs(shaped)); }

    Float4 finished(Float4 shaped, Float4 exponent) const noexcept {
        const Float4 magnitude = 1.0f - curveMath::expOfNonPositive(exponent);
        return xsimd::select(shaped > 0.0f, magnitude, -magnitude) - offset;
    }

    float power = 1.0f;
    float bias = 0.0f;
    float offset = 0.0f; ///< What the bias makes of silence.
};

/// The gain that gives a −12 dBFS sine its loudness back after the curve, so that more drive is not simply louder.
class DriveCompensation {
public:
    DriveCompensation() noexcept;

    static float compensationExact(float drive) noexcept;
    float compensationFor(float drive) const noexcept;

private:
    static constexpr int steps = 128;
    std::array<float, steps + 1> table;
};

} // namespace tarnovela::dsp
