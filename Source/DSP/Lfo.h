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

/// sin(2π · phase) of a phasor, turned on by a fixed angle at each sample rather than worked out afresh. It is worked
/// out afresh only when the phasor wraps, which keeps rounding from building up.
class RotatingSine {
public:
    void start(Phasor newPhasor) noexcept {
        phasor = newPhasor;
        turnCos = std::cos(twoPi * phasor.increment);
        turnSin = std::sin(twoPi * phasor.increment);
        lookAgain();
    }

    double next() noexcept {
        const double before = phasor.phase;
        if (phasor.next() < before) {
            lookAgain();
        } else {
            const double turned = sine * turnCos + cosine * turnSin;
            cosine = cosine * turnCos - sine * turnSin;
            sine = turned;
        }
        return sine;
    }

private:
    void lookAgain() noexcept {
        sine = std::sin(twoPi * phasor.phase);
        cosine = std::cos(twoPi * phasor.phase);
    }

    Phasor phasor;
    double turnCos = 1.0, turnSin = 0.0, sine = 0.0, cosine = 1.0;
};

/// Two parabolas: near enough to a sine for a slow modulation, and far cheaper. `phase` is 0..1.
template <typename Real> Real parabolicSine(Real phase) noexcept {
    using std::abs;
    const Real q = 4.0f * phase - 2.0f;
    return q * (abs(q) - 2.0f);
}

} // namespace tarnovela::dsp
