#pragma once

#include "DSP/Block.h"
#include "DSP/DelayLine.h"
#include "DSP/Ramps.h"

#include <algorithm>
#include <array>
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
        for (int channel = 0; channel < run.numChannels; ++channel)
            delay(lines[channel], run.channels[channel], run.numSamples, [gains](int i) { return gains[i]; });
    }

    /// Delays a block without a gain.
    void process(const Block& block) noexcept {
        if (fade.isSmoothing()) {
            for (int i = 0; i < block.numSamples; ++i) process(block, i, 1.0f);
            return;
        }
        for (int channel = 0; channel < block.numChannels; ++channel)
            delay(lines[channel], block.channels[channel], block.numSamples, [](int) { return 1.0f; });
    }

private:
    static constexpr double fadeSeconds = 0.01;
    static constexpr int longestStretch = 64;

    /// As one `DelayLine::delayed` after the other, each output times `gainAt` its index. A stretch no longer than the
    /// delay reads only what came before it, so it is read out first and written in after, and no sample waits on
    /// the store of the one before.
    /// Visits the `count` slots of the ring from `start` on, in at most two stretches: the slots and how far into
    /// the `count` they begin.
    template <typename Visit> static void copyAround(DelayLine& line, int start, int count, Visit&& visit) noexcept {
        const int beforeEnd = std::min(count, line.mask + 1 - start);
        visit(line.storage.data() + start, 0, beforeEnd);
        visit(line.storage.data(), beforeEnd, count - beforeEnd);
    }

    template <typename Gain> void delay(DelayLine& line, float* samples, int count, Gain&& gainAt) const noexcept {
        if (currentSamples < 1) {
            for (int i = 0; i < count; ++i) samples[i] = line.delayed(samples[i], currentSamples) * gainAt(i);
            return;
        }
        const int stretch = std::min(currentSamples, longestStretch);
        std::array<float, longestStretch> leaving;
        for (int start = 0; start < count; start += stretch) {
            const int length = std::min(stretch, count - start);
            float* const part = samples + start;
            copyAround(line, (line.writeIndex - currentSamples) & line.mask, length,
                       [&](float* ring, int at, int n) { std::copy_n(ring, n, leaving.data() + at); });
            copyAround(line, line.writeIndex, length,
                       [&](float* ring, int at, int n) { std::copy_n(part + at, n, ring); });
            line.writeIndex = (line.writeIndex + length) & line.mask;
            for (int i = 0; i < length; ++i) part[i] = leaving[i] * gainAt(start + i);
        }
    }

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
