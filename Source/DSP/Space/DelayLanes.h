#pragma once

#include "DSP/Space/ReverbLanes.h"

#include <vector>

namespace tarnovela::dsp {

/// Four delay lines with a delay each, read a run at a time before that run is pushed. Delays count as in
/// `DelayLine`. They must be no shorter than `longestRunFor` allows, and no longer than `longestDelay`.
class DelayLanes {
public:
    /// Long delays in single precision would have too coarse a fraction.
    struct Delays {
        static Delays split(const PerLane<double>& samples) noexcept;

        Int4 whole = 0;
        Float4 fraction = 0.0f;
    };

    /// A longer run would read samples that it has yet to push.
    static int longestRunFor(double shortestDelaySamples) noexcept;

    void prepare(int minimumLength);
    void clear() noexcept;
    void push(ConstLaneRun run) noexcept;

    void read(Int4 delays, LaneRun output) const noexcept;
    void readCubic(const Delays& delays, LaneRun output) const noexcept;

    /// `run` comes in as what is added to the delays at each sample, and goes out as what was read there.
    void readModulated(const Delays& delays, LaneRun run) const noexcept;

    int longestDelay() const noexcept { return length - 4; }

private:
    /// Each line's start is repeated behind its end, so that a run and its neighbours always lie in one piece.
    static constexpr int overlap = reverbControlSamples + 16;

    Int4 indicesOf(Int4 positions) const noexcept { return (positions & Int4(length - 1)) + lineStarts; }
    void mendOverlap(int end) noexcept;

    std::vector<float> storage;
    Int4 lineStarts = 0;
    int length = 0, writeIndex = 0;
};

} // namespace tarnovela::dsp
