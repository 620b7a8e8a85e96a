/*
 * Turns signals into single figures that a test can compare: levels, distance from a reference,
 * jumps, delay. Most work on linear values and go through dbOf last. Sums carry a NaN along by
 * themselves, and running maxima use larger for the same end.
 */
#include "support/Measurements.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>

namespace tarnovela::test {
namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;

double dotProduct(Samples a, Samples b) {
    double sum = 0.0;
    // Stops at the end of the shorter one, which delayBetween needs as its output shrinks with
    // each delay.
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) sum += static_cast<double>(a[i]) * b[i];
    return sum;
}

double blackmanHarris(double position) {
    const double angle = twoPi * position;
    return 0.35875 - 0.48829 * std::cos(angle) + 0.14128 * std::cos(2.0 * angle) - 0.01168 * std::cos(3.0 * angle);
}

/// Unlike `std::max`, this does not hide a NaN.
double larger(double a, double b) { return std::isnan(b) ? b : std::max(a, b); }

} // namespace

Samples between(Samples signal, double fromSeconds, double toSeconds, double sampleRate) {
    const int from = samplesIn(fromSeconds, sampleRate);
    const int to = samplesIn(toSeconds, sampleRate);
    if (from < 0 || to < from || to > std::ssize(signal)) throw std::out_of_range{"not inside the signal"};
    return signal.subspan(from, to - from);
}

double dbOf(double gain) { return 20.0 * std::log10(gain); }

double rmsDb(Samples signal) {
    return dbOf(std::sqrt(dotProduct(signal, signal) / static_cast<double>(signal.size())));
}

double peakDb(Samples signal) {
    double peak = 0.0;
    // The running peak goes first: once it is NaN, std::max keeps it, since comparing with it is
    // false.
    for (const float sample : signal) peak = larger(peak, std::abs(sample));
    return dbOf(peak);
}

double toneDb(Samples signal, double frequencyHz, double sampleRate) {
    std::complex<double> sum;
    double windowSum = 0.0;
    for (int i = 0; const float sample : signal) {
        const double weight = blackmanHarris(i / static_cast<double>(signal.size()));
        sum += weight * sample * std::polar(1.0, -twoPi * frequencyHz * i / sampleRate);
        windowSum += weight;
        ++i;
    }
    // A real sine splits its peak between a positive and a negative frequency, hence the 2. A peak
    // of 0.5 sums to 0.25 of the window's sum, and reads as about −6 dB.
    return dbOf(2.0 * std::abs(sum) / windowSum);
}

double residualDb(Samples signal, Samples reference) {
    if (signal.size() != reference.size()) throw std::length_error{"the signals differ in length"};
    Signal difference(signal.size());
    std::ranges::transform(signal, reference, difference.begin(), std::minus{});
    // A difference of a thousandth of the reference reads as −60 dB, equal signals as minus
    // infinity, and two silences as NaN.
    return rmsDb(difference) - rmsDb(reference);
}

double largestStep(Samples signal) {
    double step = 0.0;
    for (std::size_t i = 1; i < signal.size(); ++i) step = larger(step, std::abs(signal[i] - signal[i - 1]));
    return step;
}

int delayBetween(Samples input, Samples output, int longestSamples) {
    std::vector<double> likeness;
    // The output must hold at least `longestSamples`, or subspan would start beyond its end. Among
    // equals, the shortest delay wins below.
    for (int delay = 0; delay <= longestSamples; ++delay) likeness.push_back(dotProduct(input, output.subspan(delay)));
    return static_cast<int>(std::ranges::max_element(likeness) - likeness.begin());
}

bool allFinite(Samples signal) {
    return std::ranges::all_of(signal, [](float sample) { return std::isfinite(sample); });
}

bool allFinite(const Audio& audio) {
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        if (!allFinite(channelOf(audio, channel))) return false;
    return true;
}

} // namespace tarnovela::test
