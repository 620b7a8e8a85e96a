#include "DSP/LevelMeter.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace tarnovela::dsp {
namespace {

constexpr double averagingSeconds = 0.3;

struct BlockLevel {
    void add(std::span<const float> samples) noexcept {
        for (const float x : samples) {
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
