#pragma once

#include "DSP/Lanes.h"

#include <cmath>
#include <numbers>

namespace tarnovela::dsp {

/// tanh, averaged over the way from the previous input to this one. That keeps most aliasing out of a feedback loop
/// without oversampling, and costs half a sample of delay.
struct AdaaTanh {
    void reset() noexcept { x1 = F1 = 0.0; }

    double process(double x) noexcept {
        constexpr double shortestWay = 1e-6; // Below this the quotient is mostly rounding error.
        const double F = logCosh(x);
        const double y = std::abs(x - x1) > shortestWay ? (F - F1) / (x - x1) : std::tanh((x + x1) / 2.0);
        x1 = x;
        F1 = F;
        return y;
    }

    /// The antiderivative of tanh, in a form that cannot overflow.
    static double logCosh(double x) noexcept {
        return std::log1p(std::exp(-2.0 * std::abs(x))) + std::abs(x) - std::numbers::ln2;
    }

    double x1 = 0.0; ///< The previous input.
    double F1 = 0.0; ///< The antiderivative there.
};

/// The same for two channels side by side.
struct AdaaTanhPair {
    void reset() noexcept { x1 = F1 = 0.0; }

    Double2 process(Double2 x) noexcept {
        // A loop without feedback gets nothing but zeros, which stay zeros.
        if (xsimd::all((x == 0.0) && (x1 == 0.0))) return 0.0;

        constexpr double shortestWay = 1e-6;
        const Double2 F = logCosh(x);
        const Double2 way = x - x1;
        const auto far = xsimd::abs(way) > shortestWay;
        Double2 y = (F - F1) / way;
        if (!xsimd::all(far)) y = xsimd::select(far, y, xsimd::tanh((x + x1) / 2.0));
        x1 = x;
        F1 = F;
        return y;
    }

    static Double2 logCosh(Double2 x) noexcept {
        const Double2 size = xsimd::abs(x);
        return xsimd::log1p(xsimd::exp(-2.0 * size)) + size - std::numbers::ln2;
    }

    Double2 x1 = 0.0, F1 = 0.0;
};

} // namespace tarnovela::dsp
