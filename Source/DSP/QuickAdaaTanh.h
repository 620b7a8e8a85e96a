#pragma once

#include "DSP/AdaaTanh.h"

namespace tarnovela::dsp {

/// `AdaaTanhPair` with an antiderivative read from a table of short polynomials. In a feedback loop of one sample
/// every step of the antiderivative is a step that the next sample waits for, and the library's form takes an
/// exponential, then a logarithm with a division in it.
struct QuickAdaaTanhPair {
    void reset() noexcept { clipper.reset(); }
    Double2 process(Double2 x) noexcept { return clipper.processWith(x, &QuickAdaaTanhPair::logCosh); }

    /// Within a few ulps of `AdaaTanh::logCosh`, and as smooth, so that the quotient of two differences stays as it
    /// was.
    static Double2 logCosh(Double2 x) noexcept;

    AdaaTanhPair clipper;
};

} // namespace tarnovela::dsp
