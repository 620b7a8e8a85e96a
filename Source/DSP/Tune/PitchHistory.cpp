/*
 * Keeps the findings in rising order of time, so that a past moment can be found by halving the
 * range and blended from its two neighbours. Beyond the newest finding, the correction can be
 * carried on along its last slope.
 */
#include "DSP/Tune/PitchHistory.h"

#include "DSP/Math.h"

namespace tarnovela::dsp {
namespace {

constexpr double furthestGuessSemitones = 0.3;

PitchPoint interpolated(const PitchPoint& a, const PitchPoint& b, double time) noexcept {
    // Needs b to be later than a, which append ensures.
    const double fraction = (time - a.time) / (b.time - a.time);
    const auto between = [fraction](double from, double to) {
        return static_cast<float>(crossfade(from, to, fraction));
    };
    // An unvoiced period is 0 and must not be blended in: between 200 and unvoiced the answer is
    // 200, not 100.
    const float period = !a.voiced ? b.period : !b.voiced ? a.period : between(a.period, b.period);
    return {time, period, between(a.correction, b.correction), fraction >= 0.5 ? b.voiced : a.voiced};
}

} // namespace

/// The slope is found here rather than at each read: the shifter reads once a sample, the history changes once a hop.
double PitchHistory::append(PitchPoint point) noexcept {
    // After a point at 1000, one for 990.5 is stored at 1001.
    if (!points.empty()) point.time = std::max(point.time, points.newest().time + 1.0);
    points.append(point);
    ++changeCount;

    slope.reset();
    if (point.voiced && points.count() >= 2) {
        const PitchPoint& previous = points[points.count() - 2];
        if (previous.voiced) slope = (point.correction - previous.correction) / (point.time - previous.time);
    }
    return point.time;
}

PitchPoint PitchHistory::frameAtTime(double time) const noexcept {
    if (points.empty()) return {};

    std::int64_t before = points.firstOfLatest(capacity - 1);
    std::int64_t after = points.count() - 1;
    // Outside the stored range the end point is returned as it is, with its own time.
    if (time >= points[after].time) return points[after];
    if (time <= points[before].time) return points[before];

    // The time stays at or after before and ahead of after, until the two are neighbours.
    while (after - before > 1) {
        const std::int64_t middle = (before + after) / 2;
        (points[middle].time <= time ? before : after) = middle;
    }
    return interpolated(points[before], points[after], time);
}

float PitchHistory::extrapolatedCorrection(double time) const noexcept {
    if (points.empty()) return 0.0f;

    const PitchPoint& newest = points.newest();
    if (!slope) return newest.correction;
    // Limits the error if the voice turns: a slope of 0.001 over 500 samples would add 0.5, but
    // adds 0.3.
    const double guess = std::clamp(*slope * (time - newest.time), -furthestGuessSemitones, furthestGuessSemitones);
    return static_cast<float>(newest.correction + guess);
}

} // namespace tarnovela::dsp
