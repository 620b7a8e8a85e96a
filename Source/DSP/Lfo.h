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
template <typename Real> Real parabolicSine(Real phase) noexcept {
    using std::abs;
    const Real q = 4.0f * phase - 2.0f;
    return q * (abs(q) - 2.0f);
}

} // namespace tarnovela::dsp
