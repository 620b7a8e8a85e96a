#pragma once

#include "DSP/Block.h"
#include "DSP/DelayLine.h"
#include "DSP/Ramps.h"

#include <utility>

namespace tarnovela::dsp {

/// Holds the audio back while the gate opens. A new length is reached by a crossfade, since a jump would click.
class LookaheadDelay {
public:
    void prepare(double sampleRate, int longestSamples, int samples) {
        for (auto& line : lines) line.prepare(longestSamples + 1);
        fade.reset(sampleRate, fadeSeconds);
        currentSamples = samples;
    }

    void reset() noexcept {
        for (auto& line : lines) line.clear();
        previousSamples = currentSamples;
        fade.setCurrentAndTargetValue(1.0f);
    }

    void fadeTo(int samples) noexcept {
        previousSamples = std::exchange(currentSamples, samples);
        fade.setCurrentAndTargetValue(0.0f);
        fade.setTargetValue(1.0f);
    }

    bool isFading() const noexcept { return fade.isSmoothing(); }

    /// Delays a run and applies a gain of its own to each frame.
    void process(const Block& run, const float* gains) noexcept {
        if (fade.isSmoothing()) {
            for (int i = 0; i < run.numSamples; ++i) process(run, i, gains[i]);
            return;
        }
        for (int channel = 0; channel < run.numChannels; ++channel) {
            DelayLine& line = lines[channel];
            float* const samples = run.channels[channel];
            for (int i = 0; i < run.numSamples; ++i) samples[i] = line.delayed(samples[i], currentSamples) * gains[i];
        }
    }

    /// Delays a block without a gain.
    void process(const Block& block) noexcept {
        if (fade.isSmoothing()) {
            for (int i = 0; i < block.numSamples; ++i) process(block, i, 1.0f);
            return;
        }
        for (int channel = 0; channel < block.numChannels; ++channel) {
            DelayLine& line = lines[channel];
            float* const samples = block.channels[channel];
            for (int i = 0; i < block.numSamples; ++i) samples[i] = line.delayed(samples[i], currentSamples);
        }
    }

private:
    static constexpr double fadeSeconds = 0.01;

    void process(const Block& block, int index, float gain) noexcept {
        const float newShare = fade.getNextValue();
        for (int channel = 0; channel < block.numChannels; ++channel) {
            float& sample = block.at(channel, index);
            sample = lines[channel].delayed(sample, currentSamples);
            if (newShare < 1.0f) sample = crossfade(lines[channel].read(previousSamples + 1), sample, newShare);
            sample *= gain;
        }
    }

    std::array<DelayLine, maxChannels> lines;
    Ramp fade;
    int currentSamples = 0;
    int previousSamples = 0;
};

} // namespace tarnovela::dsp
