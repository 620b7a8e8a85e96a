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

namespace adaa {

/// c[0] + c[1] x + c[2] x² + …, summed in pairs and then in pairs of pairs, so that few steps wait for one another.
/// The coefficients may be vectors, one for each lane.
template <typename Coefficient, std::size_t count>
Double2 polynomial(Double2 x, const std::array<Coefficient, count>& c) noexcept {
    std::array<Double2, (count + 1) / 2> sums;
    for (std::size_t i = 0; i < count; i += 2) sums[i / 2] = i + 1 < count ? c[i] + c[i + 1] * x : Double2(c[i]);
    Double2 power = x * x;
    for (std::size_t n = sums.size(); n > 1; n = (n + 1) / 2, power = power * power)
        for (std::size_t i = 0; i < n; i += 2) sums[i / 2] = i + 1 < n ? sums[i] + sums[i + 1] * power : sums[i];
    return sums[0];
}

/// e^t for −60 ≤ t ≤ 0: 2^k e^r with |r| ≤ ln 2 / 2, where the Taylor series to the 13th power is exact to an ulp.
inline Double2 expOfNegative(Double2 t) noexcept {
    constexpr auto series = [] {
        std::array<double, 14> c{};
        for (std::size_t k = 0; k < c.size(); ++k) c[k] = k == 0 ? 1.0 : c[k - 1] / static_cast<double>(k);
        return c;
    }();
    // ln 2 in two parts, the first short enough that k times it is exact.
    constexpr double ln2High = 6.93147180369123816490e-01, ln2Low = 1.90821492927058770002e-10;
    // Adding 1.5 · 2^52 rounds to a whole number k, which the lowest bits then hold.
    constexpr double shifter = 0x1.8p52;
    const Double2 shifted = t * std::numbers::log2e + shifter;
    const Double2 k = shifted - shifter;
    const Double2 r = (t - k * ln2High) - k * ln2Low;
    const Double2 power = polynomial(r, series);
    // Adding k to the exponent's bits multiplies by 2^k.
    const __m128i exponentStep = _mm_slli_epi64(_mm_castpd_si128(shifted), 52);
    return Double2{_mm_castsi128_pd(_mm_add_epi64(_mm_castpd_si128(power), exponentStep))};
}

/// log(1 + u) for 0 ≤ u ≤ 1: of m = 1 + u, or of m / 2 when m is above √2, as 2 atanh(s) with |s| ≤ 0.172, whose series
/// is exact to an ulp by its 21st power. What the rounding of m lost comes back as the slope times the loss.
inline Double2 log1pOfUnit(Double2 u) noexcept {
    constexpr auto series = [] {
        std::array<double, 11> c{};
        for (std::size_t k = 0; k < c.size(); ++k) c[k] = 2.0 / static_cast<double>(2 * k + 1);
        return c;
    }();
    const Double2 m = 1.0 + u;
    const Double2 lost = (1.0 - m) + u;
    const auto halved = m > std::numbers::sqrt2;
    const Double2 f = xsimd::select(halved, 0.5 * m, m) - 1.0;
    const Double2 s = f / (2.0 + f);
    const Double2 logOfM =
        xsimd::select(halved, Double2(std::numbers::ln2), Double2(0.0)) + s * polynomial(s * s, series);
    return logOfM + lost / m;
}

} // namespace adaa

/// The same for two channels side by side.
struct AdaaTanhPair {
    void reset() noexcept { x1 = F1 = 0.0; }

    Double2 process(Double2 x) noexcept { return processWith(x, &AdaaTanhPair::logCosh); }

    /// The same with another way of working out the antiderivative.
    template <typename LogCosh> Double2 processWith(Double2 x, LogCosh&& antiderivative) noexcept {
        // A loop without feedback gets nothing but zeros, which stay zeros.
        if (xsimd::all((x == 0.0) && (x1 == 0.0))) return 0.0;

        constexpr double shortestWay = 1e-6;
        const Double2 F = antiderivative(x);
        const Double2 way = x - x1;
        const auto far = xsimd::abs(way) > shortestWay;
        Double2 y = (F - F1) / way;
        if (!xsimd::all(far)) y = xsimd::select(far, y, boundedTanh((x + x1) / 2.0));
        x1 = x;
        F1 = F;
        return y;
    }

    /// tanh is ±1 to the last bit long before ±40. The library's tanh turns the exponent of an exp into an integer,
    /// which is undefined where that overflows and for a NaN; so a NaN goes round it, and comes out as it came.
    static Double2 boundedTanh(Double2 x) noexcept {
        constexpr double saturated = 40.0;
        const auto inRange = xsimd::abs(x) <= saturated; // False for a NaN.
        const Double2 y = xsimd::tanh(xsimd::select(inRange, x, xsimd::copysign(Double2(saturated), x)));
        return xsimd::select(xsimd::isnan(x), x, y);
    }

    /// The same as `AdaaTanh::logCosh` to within a few ulps. The library's exp and log1p are dear because they serve
    /// any argument; here exp only ever meets −60..0 and log1p only 0..1.
    static Double2 logCosh(Double2 x) noexcept {
        // Below e^−60 the logarithm would add less than an ulp of the result.
        const Double2 size = xsimd::abs(x);
        return adaa::log1pOfUnit(adaa::expOfNegative(xsimd::max(-2.0 * size, Double2(-60.0)))) + size -
               std::numbers::ln2;
    }

    Double2 x1 = 0.0, F1 = 0.0;
};

} // namespace tarnovela::dsp
