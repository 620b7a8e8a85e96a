#pragma once

#include "DSP/Math.h"

namespace tarnovela::dsp {

/// A position within a cycle, 0..1.
struct Phasor {
    double next() noexcept { return advanceBy(increment); }

    double advanceBy(double cycles) noexcept {
        phase += cycles;
        if (phase >= 1.0) phase -= 1.0;
        return phase;
    }

    double phase = 0.0;
    double increment = 0.0; ///< Cycles per sample.
};

/// Two parabolas: near enough to a sine for a slow modulation, and far cheaper. `phase` is 0..1.
inline double parabolicSine(double phase) noexcept {
    const double q = 4.0 * phase - 2.0;
    return -q * (2.0 - std::abs(q));
}

} // namespace tarnovela::dsp
