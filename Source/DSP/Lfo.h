#pragma once

#include "DSP/Lanes.h"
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

/// sin(2π · phase), with the phase in cycles.
inline double sineOfCycles(double phase) noexcept { return std::sin(twoPi * phase); }

/// The same for two phases. Folded into the quarter cycle either side of 0, where a Taylor series to the 17th power is
/// within 1e-13 of the sine; that takes a fraction of the time of a general sine.
inline Double2 sineOfCycles(Double2 phase) noexcept {
    // Adding and taking away 1.5 · 2^52 rounds to the nearest whole number.
    constexpr double rounder = 6755399441055744.0;
    const Double2 centred = phase - ((phase + rounder) - rounder);
    const Double2 folded =
        xsimd::select(centred > 0.25, 0.5 - centred, xsimd::select(centred < -0.25, -0.5 - centred, centred));
    const Double2 x = twoPi * folded, squared = x * x;

    // sin x = x (1 − x²/(2·3) (1 − x²/(4·5) (1 − …)))
    constexpr int terms = 8;
    Double2 series = 1.0;
    for (int k = terms; k >= 1; --k) series = 1.0 - squared * (1.0 / (2.0 * k * (2.0 * k + 1.0))) * series;
    return x * series;
}

/// Two parabolas: near enough to a sine for a slow modulation, and far cheaper. `phase` is 0..1.
template <typename Real> Real parabolicSine(Real phase) noexcept {
    using std::abs;
    const Real q = 4.0f * phase - 2.0f;
    return q * (abs(q) - 2.0f);
}

} // namespace tarnovela::dsp
