/*
 * Builds each output sample by crossfading two grains, which are moving read positions in the
 * input. A call to process first lets the marks catch up with the input, then begins new grains
 * until the next one lies ahead of the output time, then reads and mixes the pair. The spacing of
 * grains on the output sets the pitch, while the speed of reading inside a grain sets the
 * formants. The output time trails the input by the latency, so marks and tracker findings around
 * it can be looked up.
 */
#include "DSP/Tune/GrainShifter.h"

namespace tarnovela::dsp {
namespace {

// Bounds the loop in advanceTo. Grains lie at least two samples apart, so a step of one sample
// needs one new grain at most, and only a leap in time needs more.
constexpr int mostGrainsPerSample = 64;
constexpr double shortestSpacingSamples = 2.0;
constexpr double longestSpacingLags = 1.6;
constexpr float inaudibleGain = 1e-6f;

/// How much nearer a neighbouring mark must be to take over. Without it, a time halfway between two marks would
/// repeat and skip periods in turn.
constexpr double loyaltyPeriods = 0.1;

/// A grain further than this from its mark reads the input at its own time instead.
constexpr double reachPeriods = 0.75;

} // namespace

GrainShifter::GrainShifter() noexcept {
    // Falls from 1 to 0. The table has one entry more than fadeSteps, so that fadeOutAt can read
    // the entry after its last step.
    for (int i = 0; i <= fadeSteps; ++i) halfCosine[i] = static_cast<float>((1.0 + std::cos(pi * i / fadeSteps)) / 2.0);
    prepare(AnalysisGeometry{});
}

void GrainShifter::prepare(const AnalysisGeometry& geometry) noexcept {
    maxLag = geometry.maxLag;
    latency = latencyFor(geometry);
    unvoicedPeriod = unvoicedPeriodAt(geometry.sampleRate);
    epochs.prepare(unvoicedPeriod);
    reset();
}

void GrainShifter::reset() noexcept {
    epochs.reset();
    started = false;
}

void GrainShifter::process(const TuneInput& input, const PitchTracker& tracker, double formantRatio,
                           ChannelSamples wet) noexcept {
    epochs.detectEpochs(input, tracker);

    const auto time = static_cast<double>(input.sampleCounter - latency - 1);
    // Nothing can be read before sample 0. The first mark is not set either until the time reaches
    // 0, as started stays false.
    if (time < 0.0) {
        std::fill(wet.begin(), wet.end(), 0.0f);
        return;
    }
    advanceTo(time, tracker);

    // The two gains add up to one, so grains that read the same samples pass them on at their own
    // level.
    const float fadeOut = fadeOutAt((time - current.outputTime) / current.spacing);
    const float fadeIn = 1.0f - fadeOut;
    const auto reads =
        lanesOf(input.readBoth(current.positionAt(time, formantRatio), next.positionAt(time, formantRatio)) *
                Float4{fadeOut, fadeOut, fadeIn, fadeIn});
    // The incoming grain is left out while it is all but silent, as it would still change the rounding.
    const bool bothAudible = fadeIn > inaudibleGain;
    // Lanes 0 and 1 hold the outgoing grain and lanes 2 and 3 the incoming one, so wet can have
    // two channels at most.
    for (std::size_t channel = 0; channel < wet.size(); ++channel)
        wet[channel] = bothAudible ? reads[channel] + reads[channel + 2] : reads[channel];
}

void GrainShifter::advanceTo(double time, const PitchTracker& tracker) noexcept {
    if (!std::exchange(started, true)) {
        // The mark must exist before findGrain, which clamps its index between the oldest and the
        // newest.
        epochs.startAt(time);
        begin(findGrain(time, 0), tracker);
    }
    for (int begun = 0; begun < mostGrainsPerSample && next.outputTime <= time; ++begun) begin(next, tracker);
}

void GrainShifter::begin(const Grain& grain, const PitchTracker& tracker) noexcept {
    // The argument may be next itself, so it is copied before next is overwritten, and only the
    // copy is used from here on.
    current = grain;
    current.spacing = nextSpacing(current, tracker);
    next = findGrain(current.outputTime + current.spacing, current.epochIndex + 1);
}

/// The grain for the mark nearest to `time`.
Grain GrainShifter::findGrain(double time, std::int64_t startIndex) const noexcept {
    const auto distance = [&](std::int64_t index) { return std::abs(epochs[index].position - time); };
    // With a voiced period of 200 the loyalty is 20 samples: a mark 105 away keeps its place
    // against one 95 away, but loses it to one 89 away when it is 111 away itself.
    const auto yieldsTo = [&](std::int64_t index, std::int64_t neighbour) {
        const double loyalty = epochs[index].voiced ? loyaltyPeriods * epochs[index].period : 0.0;
        return distance(index) > loyalty + distance(neighbour);
    };

    std::int64_t index = std::clamp(startIndex, epochs.oldest(), epochs.newest());
    while (index < epochs.newest() && yieldsTo(index, index + 1)) ++index;
    while (index > epochs.oldest() && yieldsTo(index, index - 1)) --index;

    const Epoch& epoch = epochs[index];
    // An unvoiced grain reads at its own output time. At a formant ratio of 1, neighbouring
    // unvoiced grains thus read the same place, and the input passes unshifted.
    const bool voiced = epoch.voiced && distance(index) < reachPeriods * epoch.period;
    return {
        .outputTime = time, .sourcePosition = voiced ? epoch.position : time, .epochIndex = index, .voiced = voiced};
}

double GrainShifter::nextSpacing(const Grain& grain, const PitchTracker& tracker) const noexcept {
    const double spacing = grain.voiced ? voicedSpacing(grain, tracker) : unvoicedSpacing(grain);
    // The lower bound is applied last, so the output time of the next grain is sure to advance.
    return std::max(shortestSpacingSamples, std::min(spacing, longestSpacingLags * maxLag));
}

double GrainShifter::voicedSpacing(const Grain& grain, const PitchTracker& tracker) const noexcept {
    const Epoch& epoch = epochs[grain.epochIndex];
    const double interval =
        grain.epochIndex < epochs.newest() ? epochs[grain.epochIndex + 1].position - epoch.position : epoch.period;
    // The correction is taken from the middle of the period. An interval of 200 samples at a ratio
    // of 1.25 gives a spacing of 160, which raises the pitch.
    return interval / shiftRatio(tracker.frameAtTime(epoch.position + interval / 2.0).correction);
}

/// The last grain before a note is stretched so that the next one lands on the note's first mark.
double GrainShifter::unvoicedSpacing(const Grain& grain) const noexcept {
    // A mark nearer than this is passed over, as the shortest spacing would overshoot it.
    const double nearest = grain.sourcePosition + shortestSpacingSamples;
    const double furthest = grain.sourcePosition + std::max(1.25 * maxLag, 1.5 * unvoicedPeriod);
    for (std::int64_t index = std::max(grain.epochIndex - 1, epochs.oldest()); index <= epochs.newest(); ++index) {
        const Epoch& epoch = epochs[index];
        if (epoch.position > furthest) break;
        if (epoch.voiced && epoch.position > nearest) return epoch.position - grain.sourcePosition;
    }
    return unvoicedPeriod;
}

float GrainShifter::fadeOutAt(double progress) const noexcept {
    if (progress <= 0.0) return 1.0f;
    // Progress passes 1 only if advanceTo stopped at its limit. Leaving here keeps the table index
    // in range.
    if (progress >= 1.0) return 0.0f;

    const double position = progress * fadeSteps;
    const auto step = static_cast<int>(position);
    return crossfade(halfCosine[step], halfCosine[step + 1], static_cast<float>(position - step));
}

} // namespace tarnovela::dsp
