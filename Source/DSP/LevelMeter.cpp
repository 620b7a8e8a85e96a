/*
 * Turns each block into a reading, its mean square and peak over all channels measured, and moves
 * the published values by it. `update` uses a lent reading if its size fits and otherwise
 * measures; either way the reading goes through `take`, which alone changes the smoothed power and
 * the held peak.
 */
#include "DSP/LevelMeter.h"

#include "DSP/Lanes.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

namespace tarnovela::dsp {
namespace {

constexpr double averagingSeconds = 0.3;

/// Sixteen samples at a time, in four vectors whose sums do not wait for each other; their squares are summed in double
/// precision. A NaN leaves the peak as it was.
struct BlockLevel {
    static constexpr std::size_t vectorsInFlight = 4;
    static constexpr std::size_t stride = vectorsInFlight * floatLanes;

    void add(std::span<const float> samples) noexcept {
        // Of 100 samples, 96 go through the vectors and the last 4 through the plain loop.
        const std::size_t whole = samples.size() / stride * stride;
        std::array<Double2, 2 * vectorsInFlight> energies;
        std::array<Float4, vectorsInFlight> peaks;
        energies.fill(0.0);
        peaks.fill(0.0f);
        for (std::size_t i = 0; i < whole; i += stride) {
            for (std::size_t v = 0; v < vectorsInFlight; ++v) {
                const Float4 x = load4(&samples[i + v * floatLanes]);
                const Double2 lower{_mm_cvtps_pd(x)}, upper{_mm_cvtps_pd(_mm_movehl_ps(x, x))};
                energies[2 * v] += lower * lower;
                energies[2 * v + 1] += upper * upper;
                // The order matters: with a NaN in either operand, the SSE maximum gives the
                // second, here the peak so far.
                peaks[v] = xsimd::max(xsimd::abs(x), peaks[v]);
            }
        }
        for (std::size_t v = 0; v < vectorsInFlight; ++v) {
            energy += sumOfLanes(energies[2 * v] + energies[2 * v + 1]);
            for (const float lanePeak : lanesOf(peaks[v])) peak = std::max(peak, lanePeak);
        }
        for (const float x : samples.subspan(whole)) {
            energy += static_cast<double>(x) * x;
            peak = std::max(peak, std::abs(x));
        }
    }

    double energy = 0.0;
    float peak = 0.0f;
};

LevelMeter::Reading readingOf(const juce::AudioBuffer<float>& buffer, int samples, int channels,
                              double sampleRate) noexcept {
    if (samples <= 0 || channels <= 0) return {};

    BlockLevel level;
    for (int channel = 0; channel < channels; ++channel)
        level.add({buffer.getReadPointer(channel), static_cast<std::size_t>(samples)});

    // The weight grows with the block's length, so the meter's speed hardly depends on the block
    // size. For 480 samples at 48 kHz it is 1 − exp(−0.01 / 0.3), about 0.033.
    return {.mean = static_cast<float>(level.energy / (static_cast<double>(samples) * channels)),
            .weight = static_cast<float>(1.0 - std::exp(-samples / (averagingSeconds * sampleRate))),
            .peak = level.peak,
            .samples = samples,
            .channels = channels};
}

} // namespace

void LevelMeter::prepare(double rate) noexcept {
    sampleRate = rate;
    peak.reset();
    meanSquare.store(0.0f);
}

void LevelMeter::update(const juce::AudioBuffer<float>& buffer, int numChannels) noexcept {
    const int samples = buffer.getNumSamples();
    const int channels = std::min(buffer.getNumChannels(), numChannels);
    // Emptied whether it fits or not, so a loan cannot serve a later block.
    const Reading known = std::exchange(lent, {});
    take(known.samples == samples && known.channels == channels ? known
                                                                : readingOf(buffer, samples, channels, sampleRate));
}

void LevelMeter::take(const Reading& reading) noexcept {
    lastReading = reading;
    if (!reading.measured()) return;

    const float previous = meanSquare.load();
    // A NaN passes into the energy, unlike the peak. Starting again from 0 keeps it out of the
    // average, which could not recover from it.
    meanSquare.store(std::isfinite(reading.mean) ? previous + (reading.mean - previous) * reading.weight : 0.0f);
    peak.offer(reading.peak);
}

} // namespace tarnovela::dsp
