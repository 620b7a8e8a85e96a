/*
 * Cuts matching stretches out of the Drive stage's input and output for an oscilloscope. The input
 * alone decides the view: its period sets the length of the window and its rising zero crossing
 * sets the start. Both sides are then resampled to the same number of points from that same start,
 * so they stay aligned in time.
 */
#include "Editor/DriveScope.h"

#include "DSP/Math.h"

#include <numeric>

namespace tarnovela {
namespace {

constexpr double shownPeriods = 2.4;
constexpr double unpitchedWindowSeconds = 0.02;
constexpr double shortestWindowSeconds = 0.005;
constexpr double longestWindowSeconds = 0.04;
constexpr int longestWindowSamples = 2048;
constexpr int triggerSlackSamples = 2;

constexpr double lowestPitchHz = 60.0;
constexpr double highestPitchHz = 1000.0;
constexpr int shortestLag = 2;
constexpr int longestLag = 512;
constexpr float silentEnergy = 1e-6f;
constexpr float pitchedCorrelation = 0.6f;
/// A longer lag has to be this much better, which keeps the period against its multiples.
constexpr float longerLagHandicap = 1.1f;

int samplesIn(double seconds, double sampleRate) { return static_cast<int>(seconds * sampleRate); }

float dot(const float* a, const float* b, int count) { return std::inner_product(a, a + count, b, 0.0f); }

// A period of 480 samples at 48 kHz asks for 1152, which lies between the limits of 240 and 1920.
// At 96 kHz the upper limit is 2048 samples, as 40 ms would be 3840.
int windowSamplesFor(int period, double sampleRate) {
    const int wanted =
        period > 0 ? dsp::roundToInt(shownPeriods * period) : samplesIn(unpitchedWindowSeconds, sampleRate);
    const int longest = std::clamp(samplesIn(longestWindowSeconds, sampleRate), 1, longestWindowSamples);
    return std::min(std::max(wanted, samplesIn(shortestWindowSeconds, sampleRate)), longest);
}

} // namespace

void DriveScope::capture(const dsp::ScopeTap& tap, double sampleRate) {
    tap.readLatest(buffers->input.data(), buffers->output.data(), sampleCount);

    const int period = findPeriod(sampleRate);
    const int windowSamples = windowSamplesFor(period, sampleRate);
    periodFound = period > 0;
    windowSeconds = static_cast<float>(windowSamples / sampleRate);

    // The period is a multiple of the decimation, 4, so the true one may be about 2 samples
    // longer; the slack covers that.
    const int searchSamples =
        periodFound ? period + triggerSlackSamples : samplesIn(unpitchedWindowSeconds, sampleRate);
    const float start = findTrigger(sampleCount - windowSamples, searchSamples);
    inputWaveform = resample(buffers->input, start, windowSamples);
    outputWaveform = resample(buffers->output, start, windowSamples);
}

// Averages groups of four samples, then looks for the lag at which the result correlates best with
// itself.
int DriveScope::findPeriod(double sampleRate) {
    constexpr int workCount = sampleCount / decimation;
    float* work = buffers->work.data();
    for (int k = 0; k < workCount; ++k) {
        const auto group = buffers->input.begin() + k * decimation;
        work[k] = std::accumulate(group, group + decimation, 0.0f) / decimation;
    }
    if (dot(work, work, workCount) < silentEnergy) return 0;

    const double workRate = sampleRate / decimation;
    const int minLag = std::max(static_cast<int>(workRate / highestPitchHz), shortestLag);
    const int maxLag = std::min(static_cast<int>(workRate / lowestPitchHz), longestLag);
    // The overlap is the same for every lag, so the scores compare like with like and `work + lag`
    // stays inside the buffer. At 48 kHz the lags run from 12 to 200 and the overlap is 824.
    const int overlap = workCount - maxLag;
    const float energy = dot(work, work, overlap);

    float best = 0.0f;
    int bestLag = 0;
    for (int lag = minLag; lag <= maxLag; ++lag) {
        const float* later = work + lag;
        const float correlation = dot(work, later, overlap) / std::sqrt(dot(later, later, overlap) * energy + 1e-12f);
        // After 0.95 at the true period, 0.97 at twice that lag does not win, since it would have
        // to exceed 1.045.
        if (correlation > longerLagHandicap * best) {
            best = correlation;
            bestLag = lag;
        }
    }
    return best > pitchedCorrelation ? bestLag * decimation : 0;
}

// Searches backwards from the latest start that leaves room for a whole window. The result lies
// between two samples: with -0.1 before and 0.3 after, it is a quarter of the way from the first
// to the second.
float DriveScope::findTrigger(int latestStart, int searchSamples) const {
    for (int i = latestStart; i > std::max(latestStart - searchSamples, 1); --i) {
        const float before = buffers->input[i - 1];
        const float after = buffers->input[i];
        if (before <= 0.0f && after > 0.0f)
            return static_cast<float>(i - 1) + dsp::finiteOr(before / (before - after), 0.0f);
    }
    return static_cast<float>(latestStart);
}

DriveScope::Waveform DriveScope::resample(const Samples& samples, float start, int windowSamples) {
    Waveform waveform{};
    for (int k = 0; k < pointCount; ++k) {
        const double position = start + k * (windowSamples - 1.0) / (pointCount - 1);
        // The last point can fall exactly on the last sample; index 4094 with a fraction of 1
        // reads it without going past the end.
        const int index = std::min(static_cast<int>(position), sampleCount - 2);
        waveform[k] = samples[index] + (samples[index + 1] - samples[index]) * static_cast<float>(position - index);
    }
    return waveform;
}

} // namespace tarnovela
