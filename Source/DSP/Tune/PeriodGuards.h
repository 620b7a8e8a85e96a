#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace tarnovela::dsp {

inline float octavesBetween(float period, float otherPeriod) noexcept {
    return std::abs(std::log2(period / otherPeriod));
}

/// Removes a single stray period from a run of voiced hops.
class OutlierFilter {
public:
    /// The best filter, but one hop late.
    float medianOfThree(float period) noexcept {
        lastPeriods = {lastPeriods[1], lastPeriods[2], period};
        periodCount = std::min(periodCount + 1, 3);
        const auto [shorter, longer] = std::minmax(lastPeriods[0], lastPeriods[1]);
        return periodCount == 3 ? std::clamp(period, shorter, longer) : period;
    }

    /// Adds no delay to a steady voice: a leap is refused once, and believed when it comes again.
    float holdLeapOnce(float period) noexcept {
        heldOnce = !heldOnce && periodCount > 0 && octavesBetween(period, lastPeriods[2]) > leapOctaves;
        const float accepted = heldOnce ? lastPeriods[2] : period;
        lastPeriods.fill(accepted);
        periodCount = 1;
        return accepted;
    }

private:
    static constexpr float leapOctaves = 0.33f;

    std::array<float, 3> lastPeriods{};
    int periodCount = 0;
    bool heldOnce = false;
};

/// Doubts a large jump on a rough sound, which is most often an octave error, until it has held steady for a while.
class OctaveJumpGuard {
public:
    struct Step {
        float period, lastPeriod, aperiodicity, seconds;
        bool legato;
    };

    bool isSuspect(const Step& step) noexcept {
        if (step.legato && candidatePeriod > 0.0f && step.aperiodicity >= roughAperiodicity &&
            octavesBetween(step.period, candidatePeriod) >= jumpOctaves) {
            const bool steady = step.lastPeriod > 0.0f && octavesBetween(step.period, step.lastPeriod) < steadyOctaves;
            jumpTime = steady ? jumpTime + step.seconds : 0.0f;
            if (jumpTime < doubtSeconds) return true;
        }
        candidatePeriod = step.period;
        jumpTime = 0.0f;
        return false;
    }

private:
    static constexpr float roughAperiodicity = 0.06f;
    static constexpr float jumpOctaves = 0.4f;
    static constexpr float steadyOctaves = 0.06f;
    static constexpr float doubtSeconds = 0.05f;

    float candidatePeriod = 0.0f; ///< The last period that was believed.
    float jumpTime = 0.0f;
};

} // namespace tarnovela::dsp
