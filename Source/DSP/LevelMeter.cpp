#include "DSP/LevelMeter.h"

#include "DSP/Lanes.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace tarnovela::dsp {
namespace {

constexpr double averagingSeconds = 0.3;

/// Four samples at a time, their squares summed in double precision. A NaN leaves the peak as it was.
struct BlockLevel {
    void add(std::span<const float> samples) noexcept {
        const std::size_t whole = samples.size() / floatLanes * floatLanes;
        Double2 lowerEnergy = 0.0, upperEnergy = 0.0;
        Float4 peaks = 0.0f;
        for (std::size_t i = 0; i < whole; i += floatLanes) {
            const Float4 x = load4(&samples[i]);
            const Double2 lower{_mm_cvtps_pd(x)}, upper{_mm_cvtps_pd(_mm_movehl_ps(x, x))};
            lowerEnergy += lower * lower;
            upperEnergy += upper * upper;
            peaks = xsimd::max(xsimd::abs(x), peaks);
        }
        energy += sumOfLanes(lowerEnergy + upperEnergy);
        for (const float lanePeak : lanesOf(peaks)) peak = std::max(peak, lanePeak);
        for (const float x : samples.subspan(whole)) {
            energy += static_cast<double>(x) * x;
            peak = std::max(peak, std::abs(x));
        }
    }

    double energy = 0.0;
    float peak = 0.0f;
};

} // namespace

void LevelMeter::prepare(double rate) noexcept {
    sampleRate = rate;
    peak.reset();
    meanSquare.store(0.0f);
}

void LevelMeter::update(const juce::AudioBuffer<float>& buffer, int numChannels) noexcept {
    const int samples = buffer.getNumSamples();
    const int channels = std::min(buffer.getNumChannels(), numChannels);
    if (samples <= 0 || channels <= 0) return;

    BlockLevel level;
    for (int channel = 0; channel < channels; ++channel)
        level.add({buffer.getReadPointer(channel), static_cast<std::size_t>(samples)});

    const auto blockMean = static_cast<float>(level.energy / (static_cast<double>(samples) * channels));
    const auto weight = static_cast<float>(1.0 - std::exp(-samples / (averagingSeconds * sampleRate)));
    const float previous = meanSquare.load();
    meanSquare.store(std::isfinite(blockMean) ? previous + (blockMean - previous) * weight : 0.0f);
    peak.offer(level.peak);
}

} // namespace tarnovela::dsp
