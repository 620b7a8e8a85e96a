#pragma once

#include <algorithm>

namespace tarnovela::dsp {

/// Says when it is time for work that is too dear for every sample: at the first sample, and every `Interval` after
/// it. It counts across blocks, so the sound does not depend on their size.
template <int Interval> struct ControlClock {
    static constexpr int intervalSamples = Interval;

    void reset() noexcept { countdown = 0; }

    bool tick() noexcept {
        if (--countdown > 0) return false;
        countdown = Interval;
        return true;
    }

    /// After a tick: takes up to `wanted` samples, that one included, during which nothing more falls due.
    int takeRun(int wanted) noexcept {
        const int length = std::min(wanted, countdown);
        countdown -= length - 1;
        return length;
    }

    int countdown = 0;
};

} // namespace tarnovela::dsp
