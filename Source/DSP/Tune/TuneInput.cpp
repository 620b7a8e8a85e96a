/*
 * Stores the incoming audio for the analysis and the shifters. Each sample goes through `take`,
 * which keeps the channels as they are and derives a filtered mono mix, a smoothed copy of it and
 * its means over `decimation` samples. The rings are indexed by `sampleCounter`, except that of
 * the means, which has its own count. The copy functions read back from these positions.
 */
#include "DSP/Tune/TuneInput.h"

namespace tarnovela::dsp {
namespace {

constexpr double rumbleCutoffHz = 50.0;
constexpr double lowPassCutoffHz = 1000.0;

// The pole of a one-pole filter: 50 Hz at 48 kHz gives about 0.9935, 1000 Hz about 0.877.
float poleAt(double frequencyHz, double sampleRate) noexcept {
    return static_cast<float>(std::exp(-twoPi * frequencyHz / sampleRate));
}

} // namespace

// Leaves the counter and the filters' states alone, so a `reset` has to follow, as at the end of
// `TuneEngine::prepare`.
void TuneInput::prepare(double sampleRate, int minimumLength, int decimation) {
    for (SampleRing& ring : inputRings) ring.prepare(minimumLength);
    means.prepare(minimumLength, decimation);
    analysisRing.prepare(minimumLength);
    lowpassRing.prepare(minimumLength);
    rumbleFilter.pole = poleAt(rumbleCutoffHz, sampleRate);
    lowPass.pole = poleAt(lowPassCutoffHz, sampleRate);
}

void TuneInput::reset() noexcept {
    for (SampleRing& ring : inputRings) ring.clear();
    analysisRing.clear();
    lowpassRing.clear();
    means.reset();
    // Rebuilt from the pole alone: the filter forgets its past samples but keeps the coefficient
    // that `prepare` worked out.
    rumbleFilter = {.pole = rumbleFilter.pole};
    lowPass = {.pole = lowPass.pole};
    sampleCounter = 0;
}

void TuneInput::push(std::span<const float> samples) noexcept { take(samples, rumbleFilter, lowPass); }

void TuneInput::push(const Block& block, int start, int end) noexcept {
    // The filters' states stay in registers over the run.
    RumbleFilter rumble = rumbleFilter;
    TwoPoleLowPass smoothing = lowPass;
    for (int i = start; i < end; ++i) {
        const Frame frame = block.frame(i);
        take(std::span{frame}.first(block.numChannels), rumble, smoothing);
    }
    rumbleFilter = rumble;
    lowPass = smoothing;
}

void TuneInput::take(std::span<const float> samples, RumbleFilter& rumble, TwoPoleLowPass& smoothing) noexcept {
    static_assert(maxChannels == 2, "the mean of the channels halves their sum");
    float sum = 0.0f;
    for (std::size_t channel = 0; channel < samples.size(); ++channel) {
        // A NaN or infinity let through here would linger in the filters' feedback long after the
        // bad sample.
        const float x = finiteOr(samples[channel], 0.0f);
        inputRings[channel][sampleCounter] = x;
        sum += x;
    }
    // Halving is exact, and much quicker than the division it stands for.
    const float mono = rumble.next(samples.size() > 1 ? sum * 0.5f : sum);
    analysisRing[sampleCounter] = mono;
    lowpassRing[sampleCounter] = smoothing.next(mono);
    // From here on the newest sample is at `sampleCounter - 1`.
    ++sampleCounter;
    means.follow(mono);
}

void TuneInput::copyDelayed(int channel, std::int64_t first, std::span<float> destination) const noexcept {
    // Positions below 0 precede the first sample and read as silence. With `first` at -300 and 512
    // samples wanted, 300 are zeros and 212 come from position 0 on.
    const auto beforeTheReset = static_cast<std::size_t>(std::clamp<std::int64_t>(-first, 0, std::ssize(destination)));
    std::fill_n(destination.begin(), beforeTheReset, 0.0f);
    inputRings[channel].copyTo(destination.subspan(beforeTheReset), first + static_cast<std::int64_t>(beforeTheReset));
}

void TuneInput::copyLatest(std::span<float> block) const noexcept {
    analysisRing.copyTo(block, sampleCounter - std::ssize(block));
}

void TuneInput::copyLatestMeans(std::span<float> block) const noexcept {
    // Counted in means, not samples. The caller has to wait until enough exist, as `analyseIfDue`
    // does.
    means.ring.copyTo(block, means.count - std::ssize(block));
}

void TuneInput::Means::prepare(int minimumLength, int newDecimation) {
    ring.prepare(minimumLength);
    // At least 1, as it is both a divisor and the start of the countdown.
    decimation = std::max(1, newDecimation);
    reset();
}

void TuneInput::Means::reset() noexcept {
    ring.clear();
    count = 0;
    samplesToGo = decimation;
    sum = 0.0f;
}

/// Summed as they come, in the order in which a sum over the ring would take them.
void TuneInput::Means::follow(float sample) noexcept {
    sum += sample;
    if (--samplesToGo > 0) return;

    // With a decimation of 4, the samples 1, 2, 3 and 6 leave one mean of 3. The sum restarts at
    // zero, so rounding errors do not build up from one mean to the next.
    ring[count++] = sum / static_cast<float>(decimation);
    sum = 0.0f;
    samplesToGo = decimation;
}

} // namespace tarnovela::dsp
