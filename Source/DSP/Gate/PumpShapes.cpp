/*
 * Gives the level of a pump curve at a place `t` in its cycle, from 0 to 1. The curve is chosen by
 * index, for one value or for a whole run, and both ways end in `shapeAt`, so they agree. Nothing
 * is kept between calls.
 */
#include "DSP/Gate/PumpShapes.h"

#include "DSP/Math.h"

#include <algorithm>
#include <utility>

namespace tarnovela::dsp {
namespace {

// The order is the meaning of the callers' index, so moving a value changes which curve an index
// picks. A new one needs a case in both switches.
enum class PumpShapes { soft, fast, sCurve, expo, linear, late, cut, gate, stutter, triplet, ramp, spike };

double rise(double t, double start, double length) noexcept { return smoothStep((t - start) / length); }
double fall(double t, double start, double length) noexcept { return 1.0 - rise(t, start, length); }

double pulses(double t, int count, double width) noexcept {
    constexpr double edge = 0.04;
    // With 4 pulses, `t` = 0.3 gives 1.2 and so position 0.2, inside a pulse of width 0.5; `t` =
    // 0.4 gives 0.6, past its falling edge.
    const double position = std::fmod(t * count, 1.0);
    return rise(position, 0.0, edge) * fall(position, width, edge);
}

/// Inline, so that a loop over a run can hold the shape constant and leave the choice out of its body.
inline double shapeAt(PumpShapes shape, double t) noexcept {
    switch (shape) {
    case PumpShapes::soft: return rise(t, 0.0, 0.6);
    case PumpShapes::fast: return rise(t, 0.0, 0.28);
    case PumpShapes::sCurve: return rise(t, 0.08, 0.45);
    // Ends just short of full, at about 0.999 for `t` = 1.
    case PumpShapes::expo: return 1.0 - std::exp(-7.0 * t);
    case PumpShapes::linear: return clampToUnit(t / 0.8);
    case PumpShapes::late: return rise(t, 0.4, 0.3);
    // Full up to 0.46 and silent from 0.51.
    case PumpShapes::cut: return fall(t, 0.46, 0.05);
    case PumpShapes::gate: return rise(t, 0.06, 0.05) * fall(t, 0.6, 0.05);
    case PumpShapes::stutter: return pulses(t, 4, 0.5);
    case PumpShapes::triplet: return pulses(t, 3, 0.55);
    case PumpShapes::ramp: return 1.0 - 0.95 * t;
    // Both halves are 1 at 0.12, so they meet without a jump; the fall ends at 0.72.
    case PumpShapes::spike: return t < 0.12 ? rise(t, 0.0, 0.12) : fall(t, 0.12, 0.6);
    }
    return 1.0;
}

template <PumpShapes shape> void shapeRun(const double* t, double* levels, int count) noexcept {
    for (int i = 0; i < count; ++i) levels[i] = shapeAt(shape, t[i]);
}

} // namespace

double pumpShape(int index, double t) noexcept { return shapeAt(static_cast<PumpShapes>(index), t); }

void pumpShapes(int index, const double* t, double* levels, int count) noexcept {
    using enum PumpShapes;
    switch (static_cast<PumpShapes>(index)) {
    case soft: return shapeRun<soft>(t, levels, count);
    case fast: return shapeRun<fast>(t, levels, count);
    case sCurve: return shapeRun<sCurve>(t, levels, count);
    case expo: return shapeRun<expo>(t, levels, count);
    case linear: return shapeRun<linear>(t, levels, count);
    case late: return shapeRun<late>(t, levels, count);
    case cut: return shapeRun<cut>(t, levels, count);
    case gate: return shapeRun<gate>(t, levels, count);
    case stutter: return shapeRun<stutter>(t, levels, count);
    case triplet: return shapeRun<triplet>(t, levels, count);
    case ramp: return shapeRun<ramp>(t, levels, count);
    case spike: return shapeRun<spike>(t, levels, count);
    }
    // An index without a shape gives full level, as in `shapeAt`.
    std::fill_n(levels, count, 1.0);
}

} // namespace tarnovela::dsp
