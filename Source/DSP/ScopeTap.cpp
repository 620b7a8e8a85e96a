#include "DSP/ScopeTap.h"

#include <algorithm>

namespace tarnovela::dsp {

void ScopeTap::reset() noexcept {
    pre.clear();
    post.clear();
    writeIndex.reset();
}

void ScopeTap::push(Ring& ring, const juce::AudioBuffer<float>& buffer, int numChannels, bool advance) noexcept {
    const int samples = buffer.getNumSamples();
    const int channels = std::min(buffer.getNumChannels(), numChannels);
    const float scale = channels > 0 ? 1.0f / static_cast<float>(channels) : 0.0f;
    const float* const* source = buffer.getArrayOfReadPointers();

    std::uint32_t position = writeIndex.load();
    for (int i = 0; i < samples; ++i) {
        float sum = 0.0f;
        for (int channel = 0; channel < channels; ++channel) sum += source[channel][i];
        ring.write(position++, sum * scale);
    }
    if (advance) writeIndex.advance(samples);
}

void ScopeTap::readLatest(float* preOut, float* postOut, int count) const noexcept {
    const std::uint32_t end = writeIndex.load();
    pre.readBefore(end, preOut, count);
    post.readBefore(end, postOut, count);
}

} // namespace tarnovela::dsp
