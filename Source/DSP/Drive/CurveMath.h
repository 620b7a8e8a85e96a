#pragma once

#include "DSP/Lanes.h"

#include <bit>
#include <cstdint>

namespace tarnovela::dsp::curveMath {

// The vector library's own single-precision ln and e^x, step for step and so to the bit, for the ranges that the
// drive's curve works in. The general functions also check for denormals, infinities and negative inputs on every
// call, which the curve never gives them, and that checking costs a quarter of their time.

/// The library gives its coefficients as bit patterns.
constexpr float coefficient(std::uint32_t bits) noexcept { return std::bit_cast<float>(bits); }

/// ln u for a normal u ≤ 1. At 0 it gives about −88 in place of −∞, which e^(p ln u) with p ≥ 1 takes to 0 all the
/// same.
inline Float4 logOfUnit(Float4 u) noexcept {
    constexpr std::int32_t one = 0x3f800000, rootHalf = 0x3f3504f3, mantissa = 0x007fffff, exponentBias = 0x7f;
    constexpr int mantissaBits = 23;
    // u = 2^k m with √½ ≤ m < √2, and ln m from the series in s = f / (2 + f), f = m − 1.
    const Int4 shifted = xsimd::bitwise_cast<Int4>(u) + (one - rootHalf);
    const Int4 k = (shifted >> mantissaBits) - exponentBias;
    const Float4 f = xsimd::bitwise_cast<Float4>((shifted & mantissa) + rootHalf) - 1.0f;
    const Float4 s = f / (2.0f + f);
    const Float4 z = s * s;
    const Float4 w = z * z;
    const Float4 t1 = w * (w * coefficient(0x3e789e26) + coefficient(0x3eccce13));
    const Float4 t2 = z * (w * coefficient(0x3e91e9ee) + coefficient(0x3f2aaaaa));
    const Float4 halfSquare = 0.5f * f * f;
    const Float4 dk = xsimd::to_float(k);
    const Float4 ln2High = xsimd::constants::log_2hi<Float4>(), ln2Low = xsimd::constants::log_2lo<Float4>();
    return dk * ln2High + (((s * (halfSquare + (t2 + t1)) + dk * ln2Low) - halfSquare) + f);
}

/// e^x for x ≤ 0.
inline Float4 expOfNonPositive(Float4 x) noexcept {
    constexpr std::int32_t exponentBias = 127;
    constexpr int mantissaBits = 23;
    // e^x = 2^k e^r with |r| ≤ ln 2 / 2. The conversion rounds to the nearest k as the library's rounding does.
    const Int4 k{_mm_cvtps_epi32(x * xsimd::constants::invlog_2<Float4>())};
    const Float4 dk = xsimd::to_float(k);
    const Float4 r = (x - dk * xsimd::constants::log_2hi<Float4>()) - dk * xsimd::constants::log_2lo<Float4>();
    const Float4 series =
        r * (r * (r * (r * coefficient(0x3ab778cf) + coefficient(0x3c098d8b)) + coefficient(0x3d2aa957)) +
             coefficient(0x3e2aa9a5)) +
        coefficient(0x3f000000);
    const Float4 power = (series * (r * r) + r) + 1.0f;
    const Float4 scaled = power * xsimd::bitwise_cast<Float4>((k + exponentBias) << mantissaBits);
    return xsimd::select(x <= xsimd::constants::minlog<Float4>(), Float4(0.0f), scaled);
}

} // namespace tarnovela::dsp::curveMath
