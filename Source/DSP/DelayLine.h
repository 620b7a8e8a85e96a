#pragma once

#include "DSP/Lanes.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace tarnovela::dsp {

/// The Catmull-Rom curve through four neighbouring samples: `b` at t = 0 and `c` at t = 1.
template <typename Real> constexpr Real catmullRom(Real a, Real b, Real c, Real e, Real t) noexcept {
    return ((((b - c) * 1.5f + (e - a) * 0.5f) * t + (a - 2.5f * b + 2.0f * c - 0.5f * e)) * t + (c - a) * 0.5f) * t +
           b;
}

/// A ring whose length is a power of two. Delays count back from the slot that the next push fills, so a delay of 1
/// is the sample pushed last.
struct DelayLine {
    void prepare(int minimumLength) {
        storage.assign(std::bit_ceil(static_cast<unsigned>(std::max(minimumLength, 1))), 0.0f);
        mask = static_cast<int>(storage.size()) - 1;
        writeIndex = 0;
    }

    void clear() noexcept {
        std::fill(storage.begin(), storage.end(), 0.0f);
        writeIndex = 0;
    }

    void push(float x) noexcept {
        storage[writeIndex] = x;
        writeIndex = (writeIndex + 1) & mask;
    }

    float read(int delaySamples) const noexcept { return storage[(writeIndex - delaySamples) & mask]; }

    /// Pushes `x` and returns what was pushed `delaySamples` before it, so a delay of 0 returns `x`.
    float delayed(float x, int delaySamples) noexcept {
        push(x);
        return read(delaySamples + 1);
    }

    /// Where a delay lies: between the sample `whole` back and the one before it.
    struct CubicPlace {
        int whole;
        float fraction;
    };

    /// The delay is kept between 2 and length − 4, where all four neighbours exist.
    CubicPlace placeOf(double delaySamples) const noexcept {
        const double longest = mask - 3;
        const double delay = delaySamples > longest ? longest : std::max(2.0, delaySamples);
        const int whole = static_cast<int>(delay);
        return {whole, static_cast<float>(delay - whole)};
    }

    /// The samples `whole` + 2, `whole` + 1, `whole` and `whole` − 1 back, oldest first. Unless the ring wraps
    /// between them they lie side by side and come in one load.
    Float4 fourAround(int whole) const noexcept {
        const int oldest = (writeIndex - whole - 2) & mask;
        if (oldest + 3 <= mask) return load4(storage.data() + oldest);
        return {read(whole + 2), read(whole + 1), read(whole), read(whole - 1)};
    }

    float readCubic(double delaySamples) const noexcept {
        const auto [whole, fraction] = placeOf(delaySamples);
        return catmullRom(read(whole - 1), read(whole), read(whole + 1), read(whole + 2), fraction);
    }

    std::vector<float> storage;
    int mask = 0;
    int writeIndex = 0;
};

/// `placeOf` for two delays on lines of one length, with the same arithmetic in each lane.
inline std::array<DelayLine::CubicPlace, 2> placesOf(const DelayLine& line, Double2 delaysSamples) noexcept {
    const Double2 longest = static_cast<double>(line.mask - 3);
    const Double2 delay = xsimd::select(delaysSamples > longest, longest,
                                        xsimd::select(Double2(2.0) < delaysSamples, delaysSamples, Double2(2.0)));
    const __m128i whole = _mm_cvttpd_epi32(delay);
    const auto fractions = lanesOf(roundedToFloat(delay - Double2{_mm_cvtepi32_pd(whole)}));
    return {{{_mm_cvtsi128_si32(whole), static_cast<float>(fractions[0])},
             {_mm_cvtsi128_si32(_mm_shuffle_epi32(whole, 1)), static_cast<float>(fractions[1])}}};
}

/// `readCubic` at four places, on one line or on several, side by side with the same arithmetic in each lane.
inline Float4 readCubic(const std::array<const DelayLine*, floatLanes>& lines,
                        const std::array<DelayLine::CubicPlace, floatLanes>& places) noexcept {
    const auto around = [&](int lane) { return lines[lane]->fourAround(places[lane].whole); };
    const auto [e, c, b, a] = transposed(around(0), around(1), around(2), around(3));
    const auto fraction = [&places](int lane) { return places[lane].fraction; };
    return catmullRom(a, b, c, e, Float4{fraction(0), fraction(1), fraction(2), fraction(3)});
}

/// The same at four delays.
inline Float4 readCubic(const std::array<const DelayLine*, floatLanes>& lines,
                        const std::array<double, floatLanes>& delaysSamples) noexcept {
    std::array<DelayLine::CubicPlace, floatLanes> places;
    for (int lane = 0; lane < floatLanes; ++lane) places[lane] = lines[lane]->placeOf(delaysSamples[lane]);
    return readCubic(lines, places);
}

} // namespace tarnovela::dsp
