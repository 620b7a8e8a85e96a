#pragma once

#include <xsimd/xsimd.hpp>

namespace tarnovela::dsp {

/// Several numbers that go through the same arithmetic side by side. The widths are those that every x86-64 processor
/// has, whatever the compiler is allowed, so the sound does not depend on the build.
using Float4 = xsimd::batch<float, xsimd::sse2>;
using Double2 = xsimd::batch<double, xsimd::sse2>;

} // namespace tarnovela::dsp
