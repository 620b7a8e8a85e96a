#pragma once

#include <algorithm>

namespace tarnovela::dsp {

/// Where the parabola through three neighbouring values has its top, relative to the middle one and at most half a
/// step from it. 0 when the values do not bend downwards.
template <typename Real> constexpr Real parabolicPeakOffset(Real before, Real at, Real after) noexcept {
    constexpr Real half = 0.5;
    const Real curvature = before - 2 * at + after;
    // In this order a NaN ends at a limit too: callers make an index of the result.
    return curvature < 0 ? std::max(-half, std::min(half, (before - after) * half / curvature)) : 0;
}

/// The same for the bottom of a valley.
template <typename Real> constexpr Real parabolicDipOffset(Real before, Real at, Real after) noexcept {
    return parabolicPeakOffset(-before, -at, -after);
}

/// The index from `first` to `last` inclusive with the highest score; the earliest wins a tie.
template <typename Index, typename Score> Index indexOfHighest(Index first, Index last, Score&& score) noexcept {
    Index best = first;
    auto highest = score(first);
    for (Index index = first + 1; index <= last; ++index) {
        if (const auto candidate = score(index); candidate > highest) {
            highest = candidate;
            best = index;
        }
    }
    return best;
}

template <typename Index, typename Score> Index indexOfLowest(Index first, Index last, Score&& score) noexcept {
    return indexOfHighest(first, last, [&](Index index) { return -score(index); });
}

} // namespace tarnovela::dsp
