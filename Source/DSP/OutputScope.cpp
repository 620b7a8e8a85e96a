/*
 * Writes each output block into two rings under one shared write position, from which the display
 * reads its newest frames.
 */
#include "DSP/OutputScope.h"

#include <algorithm>

namespace tarnovela::dsp {

void OutputScope::push(const juce::AudioBuffer<float>& buffer, int numChannels) noexcept {
    const int samples = buffer.getNumSamples();
    const int channels = std::min(buffer.getNumChannels(), numChannels);
    if (samples <= 0 || channels <= 0) return;

    const float* leftSource = buffer.getReadPointer(0);
    const float* rightSource = buffer.getReadPointer(channels > 1 ? 1 : 0);
    std::uint32_t position = writeIndex.load();
    for (int i = 0; i < samples; ++i, ++position) {
        left.write(position, leftSource[i]);
        right.write(position, rightSource[i]);
    }
    // Moves on only after both rings are written, so the position does not announce frames still
    // to come.
    writeIndex.advance(samples);
}

void OutputScope::readLatest(float* leftOut, float* rightOut, int count) const noexcept {
    // One load serves both sides, which keeps left and right on the same frames.
    const std::uint32_t end = writeIndex.load();
    left.readBefore(end, leftOut, count);
    right.readBefore(end, rightOut, count);
}

} // namespace tarnovela::dsp
