#pragma once

#include <xsimd/xsimd.hpp>

#include <array>

namespace tarnovela::dsp {

/// Several numbers that go through the same arithmetic side by side. The widths are those that every x86-64 processor
/// has, whatever the compiler is allowed, so the sound does not depend on the build.
using Float4 = xsimd::batch<float, xsimd::sse2>;
using Int4 = xsimd::batch<std::int32_t, xsimd::sse2>;
using Double2 = xsimd::batch<double, xsimd::sse2>;

inline constexpr int floatLanes = 4;

/// The length to give an array that is walked in whole vectors.
constexpr int paddedToLanes(int count) noexcept { return (count + floatLanes - 1) / floatLanes * floatLanes; }

/// What each lane becomes on a round trip through single precision.
inline Double2 roundedToFloat(Double2 x) noexcept { return Double2{_mm_cvtps_pd(_mm_cvtpd_ps(x))}; }

inline Float4 load4(const float* source) noexcept { return Float4::load_unaligned(source); }
inline void store4(float* destination, Float4 values) noexcept { values.store_unaligned(destination); }

template <typename Lanes> auto lanesOf(Lanes values) noexcept {
    std::array<typename Lanes::value_type, Lanes::size> lanes;
    values.store_unaligned(lanes.data());
    return lanes;
}

inline float sumOfLanes(Float4 values) noexcept {
    const auto [a, b, c, d] = lanesOf(values);
    return (a + b) + (c + d);
}

inline double sumOfLanes(Double2 values) noexcept {
    const auto [a, b] = lanesOf(values);
    return a + b;
}

inline Float4 reversed(Float4 values) noexcept {
    const auto [a, b, c, d] = lanesOf(values);
    return {d, c, b, a};
}

inline Float4 swappedNeighbours(Float4 values) noexcept {
    const auto [a, b, c, d] = lanesOf(values);
    return {b, a, d, c};
}

inline Float4 swappedHalves(Float4 values) noexcept {
    const auto [a, b, c, d] = lanesOf(values);
    return {c, d, a, b};
}

/// Lane j of vector i becomes lane i of vector j.
inline std::array<Float4, 4> transposed(Float4 a, Float4 b, Float4 c, Float4 d) noexcept {
    const Float4 lowAc = xsimd::zip_lo(a, c), lowBd = xsimd::zip_lo(b, d);
    const Float4 highAc = xsimd::zip_hi(a, c), highBd = xsimd::zip_hi(b, d);
    return {xsimd::zip_lo(lowAc, lowBd), xsimd::zip_hi(lowAc, lowBd), xsimd::zip_lo(highAc, highBd),
            xsimd::zip_hi(highAc, highBd)};
}

} // namespace tarnovela::dsp
