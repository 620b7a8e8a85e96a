#pragma once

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

    /// The delay is kept between 2 and length − 4, where all four neighbours exist.
    float readCubic(double delaySamples) const noexcept {
        const double longest = mask - 3;
        const double delay = delaySamples > longest ? longest : std::max(2.0, delaySamples);
        const int whole = static_cast<int>(delay);
        const auto fraction = static_cast<float>(delay - whole);
        return catmullRom(read(whole - 1), read(whole), read(whole + 1), read(whole + 2), fraction);
    }

    std::vector<float> storage;
    int mask = 0;
    int writeIndex = 0;
};

} // namespace tarnovela::dsp
