/*
 * Extends a list of epochs along the low-passed signal, each found from the one before it. Where
 * the tracker reports a usable pitch, an epoch sits on a waveform peak; elsewhere epochs follow at
 * a fixed spacing. The onset of a voiced stretch picks the sign of the peaks, and the
 * continuations after it keep to that sign.
 */
#include "DSP/Tune/EpochMarker.h"

#include "DSP/PeakFit.h"

namespace tarnovela::dsp {
namespace {

// Bounds the work of one call; epochs still due are found by the next.
constexpr int mostEpochsPerSample = 64;
constexpr int inputMarginSamples = 4;
// From here up, the search of a quarter period to either side spans at least two samples.
constexpr float shortestPeriodSamples = 4.0f;

/// What a peak at the edge of the search loses against one in the expected place, as a share of the highest peak.
constexpr double strayPenalty = 0.6;

std::int64_t loudestIndex(const SampleRing& ring, std::int64_t first, std::int64_t last) noexcept {
    return indexOfHighest(first, last, [&ring](std::int64_t i) { return std::abs(ring[i]); });
}

} // namespace

void EpochMarker::detectEpochs(const TuneInput& input, const PitchTracker& tracker) noexcept {
    // `nextEpoch` starts from the newest entry, so there has to be one.
    if (epochs.empty()) return;

    for (int added = 0; added < mostEpochsPerSample; ++added) {
        const auto epoch = nextEpoch(input.lowpassRing, tracker, input.sampleCounter - inputMarginSamples);
        if (!epoch) return;
        epochs.append(*epoch);
    }
}

/// Nothing while finding it would take samples beyond `limit`.
std::optional<Epoch> EpochMarker::nextEpoch(const SampleRing& ring, const PitchTracker& tracker,
                                            std::int64_t limit) noexcept {
    const Epoch& last = epochs.newest();
    const double probe = last.position + (last.voiced ? last.period : unvoicedPeriod);
    const PitchPoint pitch = pitchAt(tracker, probe);

    if (pitch.voiced && pitch.period >= shortestPeriodSamples) {
        // The step is the pitch at the probe, not the last period: from 1000 with period 100, a
        // pitch of 104 at 1100 moves the expected place to 1104.
        return last.voiced ? markContinuation(ring, last.position + pitch.period, pitch.period, limit)
                           : markOnset(ring, probe, pitch.period, limit);
    }
    if (probe > static_cast<double>(limit)) return std::nullopt;
    return unvoicedEpochAt(probe);
}

PitchPoint EpochMarker::pitchAt(const PitchTracker& tracker, double time) noexcept {
    // An epoch that has to wait for samples asks for the same time again on the next call; a
    // changed history makes the stored answer stale.
    const bool known = lookup && lookup->time == time && lookup->historyChanges == tracker.historyChanges();
    if (!known) lookup = Lookup{time, tracker.historyChanges(), tracker.frameAtTime(time)};
    return lookup->pitch;
}

std::optional<Epoch> EpochMarker::markOnset(const SampleRing& ring, double from, float period,
                                            std::int64_t limit) noexcept {
    const auto first = static_cast<std::int64_t>(std::ceil(from));
    const std::int64_t last = first + static_cast<int>(period);
    // Staying below the limit leaves room for the neighbour after the peak, which `refinePeak`
    // reads.
    if (last >= limit) return std::nullopt;

    const std::int64_t peak = loudestIndex(ring, first, last);
    // Set before `refinePeak`, which depends on it.
    polarity = ring[peak] < 0.0f ? -1.0f : 1.0f;
    return Epoch{refinePeak(ring, peak), period, true};
}

std::optional<Epoch> EpochMarker::markContinuation(const SampleRing& ring, double expected, float period,
                                                   std::int64_t limit) const noexcept {
    const double reach = period / 4.0;
    const auto first = static_cast<std::int64_t>(std::ceil(expected - reach));
    const auto last = static_cast<std::int64_t>(std::floor(expected + reach));
    if (last >= limit) return std::nullopt;

    // The floor keeps the penalty above zero in silence, so the expected place still wins.
    const double height = std::max(1e-9f, std::abs(ring[loudestIndex(ring, first, last)]));
    const std::int64_t peak = indexOfHighest(first, last, [&](std::int64_t i) {
        const double stray = (static_cast<double>(i) - expected) / reach;
        // With a height of 1, a full peak at the edge scores 0.4 and loses to one of 0.5 in the
        // expected place.
        return polarity * ring[i] - strayPenalty * height * stray * stray;
    });
    return Epoch{refinePeak(ring, peak), period, true};
}

double EpochMarker::refinePeak(const SampleRing& ring, std::int64_t index) const noexcept {
    // The sign turns a trough into a maximum for the fit.
    const auto at = [&](int offset) -> double { return polarity * ring[index + offset]; };
    return static_cast<double>(index) + parabolicPeakOffset(at(-1), at(0), at(1));
}

} // namespace tarnovela::dsp
