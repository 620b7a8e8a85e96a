#pragma once

#include "DSP/OnePole.h"

#include <cstdint>

namespace tarnovela::dsp {

/// A linear congruential generator. With a fixed seed every bounce of a song comes out the same, on every platform.
struct Random {
    /// Evenly spread over −1..1.
    float next() noexcept {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<std::int32_t>(state)) * 4.656613e-10f;
    }

    std::uint32_t state = 1;
};

/// Slowly wandering noise with an RMS of 1, whatever its bandwidth.
struct SlowNoise {
    void prepare(std::uint32_t seed, double bandwidthHz, double sampleRate) noexcept {
        const double a = 1.0 - std::exp(-twoPi * bandwidthHz / sampleRate);
        random = {seed};
        filter = {a};
        scale = 1.0 / std::sqrt(a / (2.0 - a) / 3.0);
    }

    /// The generator runs on.
    void reset() noexcept { filter.value = 0.0; }

    double next() noexcept { return filter.next(random.next()) * scale; }

    Random random;
    OnePole filter;
    double scale = 1.0;
};

} // namespace tarnovela::dsp
