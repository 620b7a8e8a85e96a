#pragma once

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

    int countdown = 0;
};

} // namespace tarnovela::dsp
