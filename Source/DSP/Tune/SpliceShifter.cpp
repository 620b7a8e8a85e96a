#include "DSP/Tune/SpliceShifter.h"

#include "DSP/PeakFit.h"

namespace tarnovela::dsp {
namespace {

constexpr double guardSeconds = 0.0003;
constexpr int shortestGuardSamples = 8;
constexpr double correctionSmoothingSeconds = 0.002;

constexpr double shortestPeriodSamples = 8.0;
constexpr double recentringSeconds = 0.005;
constexpr double longestCrossfadeSeconds = 0.006;
constexpr double shortestCrossfadeSamples = 16.0;

constexpr double shortestJumpPeriods = 0.8;
constexpr double longestJumpPeriods = 1.25;
constexpr double longestLagPeriods = 1.3;

constexpr int shortestMatchSamples = 32;
constexpr int longestMatchSamples = 512;

int guardFor(double sampleRate) noexcept {
    return std::max(shortestGuardSamples, roundToInt(guardSeconds * sampleRate));
}

/// Of the `length` samples that end at `a` with those that end at `b`.
double dotProduct(const SampleRing& ring, std::int64_t a, std::int64_t b, int length) noexcept {
    double sum = 0.0;
    for (int j = 0; j < length; ++j) sum += static_cast<double>(ring[a - j]) * ring[b - j];
    return sum;
}

} // namespace

int SpliceShifter::latencyFor(double sampleRate) noexcept {
    return roundToInt(sampleRate / AnalysisGeometry::hopsPerSecond) + guardFor(sampleRate);
}

void SpliceShifter::prepare(double rate) noexcept {
    sampleRate = rate;
    guard = guardFor(rate);
    latency = latencyFor(rate);
    smoothedCorrection.coefficient = onePoleCoefficient(correctionSmoothingSeconds, rate);
    reset();
}

void SpliceShifter::reset() noexcept {
    started = false;
    splice = {};
    smoothedCorrection.value = 0.0;
}

void SpliceShifter::process(const TuneInput& input, const PitchTracker& tracker, ChannelSamples wet) noexcept {
    if (!std::exchange(started, true)) readPosition = static_cast<double>(input.sampleCounter - latency - 1);

    const double ratio = shiftRatio(smoothedCorrection.next(tracker.extrapolatedCorrection(readPosition)));
    // Most samples schedule nothing; taking only what is due spares a copy of the whole splice at each of them.
    if (!splice.isRunning())
        if (const Splice due = scheduleSplice(input, tracker, ratio); due.isRunning()) splice = due;

    if (splice.isRunning()) {
        const auto [outgoing, incoming] = splice.nextGains();
        const auto reads =
            lanesOf(input.readBoth(readPosition, splice.target) * Float4{outgoing, outgoing, incoming, incoming});
        for (std::size_t channel = 0; channel < wet.size(); ++channel)
            wet[channel] = reads[channel] + reads[channel + 2];
        readPosition += ratio;
        splice.target += ratio;
        if (!splice.isRunning()) readPosition = splice.target;
    } else {
        const auto reads = lanesOf(input.readBoth(readPosition, readPosition));
        std::copy_n(reads.begin(), wet.size(), wet.begin());
        readPosition += ratio;
    }
    readPosition = std::min(readPosition, static_cast<double>(input.sampleCounter - 2));
}

SpliceShifter::Splice::Gains SpliceShifter::Splice::nextGains() noexcept {
    const double angle = (counter++ + 0.5) / length * pi;
    if (equalPower) return {static_cast<float>(std::cos(angle / 2.0)), static_cast<float>(std::sin(angle / 2.0))};

    const auto incoming = static_cast<float>(0.5 - 0.5 * std::cos(angle));
    return {1.0f - incoming, incoming};
}

/// The splice that is due now; an empty one when none is.
SpliceShifter::Splice SpliceShifter::scheduleSplice(const TuneInput& input, const PitchTracker& tracker,
                                                    double ratio) const noexcept {
    const double lag = static_cast<double>(input.sampleCounter - 1) - readPosition;
    const double period = tracker.voicedPeriod();
    return period > shortestPeriodSamples ? periodSplice(input.analysisRing, lag, period, ratio)
                                          : recentringSplice(lag);
}

/// A pause or a consonant is the chance to return to the reported latency unheard.
SpliceShifter::Splice SpliceShifter::recentringSplice(double lag) const noexcept {
    const double drift = lag - latency;
    if (std::abs(drift) <= 0.25 * unvoicedPeriodAt(sampleRate)) return {};
    return {.target = readPosition + drift,
            .length = std::max(1, roundToInt(recentringSeconds * sampleRate)),
            .equalPower = true};
}

SpliceShifter::Splice SpliceShifter::periodSplice(const SampleRing& ring, double lag, double period,
                                                  double ratio) const noexcept {
    const double shortestJump = shortestJumpPeriods * period;
    const double longestJump = longestJumpPeriods * period;
    // Most samples need no splice, and the crossfade takes a division, so it is worked out only where it counts.
    const auto fadeLength = [&] { return crossfadeSamples(period, ratio); };
    const auto jumpBy = [&](double offset) {
        return Splice{.target = readPosition + offset, .length = std::max(1, roundToInt(fadeLength()))};
    };

    // The crossfade is shorter than 0.9 periods over the drift, so a lag of a whole period is never too short.
    const bool mayOvertakeInput = ratio > 1.0 && lag < period + guard + 2.0;
    if (mayOvertakeInput && lag < (ratio - 1.0) * fadeLength() + guard + 2.0)
        return jumpBy(-findSpliceOffset(ring, readPosition, -1, shortestJump, longestJump, period));

    const bool hasFallenBehind = ratio < 1.0 && lag > longestLagPeriods * period + guard + 2.0;
    if (hasFallenBehind) {
        const double room = std::min(longestJump, lag - guard - 2.0 - (1.0 - ratio) * fadeLength());
        return room > shortestJump ? jumpBy(findSpliceOffset(ring, readPosition, 1, shortestJump, room, period))
                                   : Splice{};
    }
    return lag < guard ? jumpBy(-period) : Splice{};
}

/// Half a period, and so short that the heads drift by less than a period against the input meanwhile.
double SpliceShifter::crossfadeSamples(double period, double ratio) const noexcept {
    const double longest = longestCrossfadeSeconds * sampleRate;
    const double wanted = period / 2.0 <= longest ? std::max(shortestCrossfadeSamples, period / 2.0) : longest;
    const double driftPerSample = std::abs(ratio - 1.0);
    return driftPerSample > 1e-6 ? std::min(wanted, 0.9 * period / driftPerSample) : wanted;
}

/// The distance from `position` at which the waveform is most like the one just played.
double SpliceShifter::findSpliceOffset(const SampleRing& ring, double position, int direction, double minOffset,
                                       double maxOffset, double period) noexcept {
    const auto lo = static_cast<int>(std::ceil(minOffset));
    const auto hi = static_cast<int>(std::floor(maxOffset));
    if (hi < lo) return (minOffset + maxOffset) / 2.0;

    const int length = std::clamp(roundToInt(period), shortestMatchSamples, longestMatchSamples);
    const auto here = static_cast<std::int64_t>(std::floor(position));
    const double energyHere = dotProduct(ring, here, here, length);
    const auto likeness = [&](int offset) {
        const std::int64_t there = here + direction * offset;
        const double energyThere = dotProduct(ring, there, there, length);
        return dotProduct(ring, there, here, length) / std::sqrt(energyHere * energyThere + 1e-20);
    };

    const int best = indexOfHighest(lo, hi, likeness);
    if (best == lo || best == hi) return best;
    return best + parabolicPeakOffset(likeness(best - 1), likeness(best), likeness(best + 1));
}

} // namespace tarnovela::dsp
