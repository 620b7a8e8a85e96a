#pragma once

#include "DSP/Tune/CountedRing.h"

#include <optional>

namespace tarnovela::dsp {

struct PitchPoint {
    double time = 0.0;       ///< On the engine's sample counter.
    float period = 0.0f;     ///< In samples; 0 when unvoiced.
    float correction = 0.0f; ///< In semitones.
    bool voiced = false;
};

/// The last five seconds or so of the tracker's findings, looked up by time.
class PitchHistory {
public:
    void clear() noexcept {
        points.clear();
        slope.reset();
        ++changeCount;
    }

    /// Delays the point as far as needed to keep the times rising, and returns the time it got.
    double append(PitchPoint point) noexcept;

    PitchPoint frameAtTime(double time) const noexcept;
    float extrapolatedCorrection(double time) const noexcept;

    /// Changes whenever the history does, so that a reader can keep what it looked up.
    std::uint64_t changes() const noexcept { return changeCount; }

private:
    static constexpr int capacity = 2048;
    CountedRing<PitchPoint, capacity> points;
    std::optional<double> slope; ///< Of the correction, per sample, between the two newest points when both are voiced.
    std::uint64_t changeCount = 0;
};

} // namespace tarnovela::dsp
