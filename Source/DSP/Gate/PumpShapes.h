#pragma once

namespace tarnovela::dsp {

inline constexpr int pumpShapeCount = 12;

/// The level at position `t` (0..1) of a cycle, where 1 is no dip. An unknown shape never dips.
double pumpShape(int index, double t) noexcept;

/// `levels[i]` = `pumpShape(index, t[i])` for a run.
void pumpShapes(int index, const double* t, double* levels, int count) noexcept;

} // namespace tarnovela::dsp
