/*
 * Mixes audio blocks down to mono and keeps the recent past of a stage's input and output for its
 * display. Each push averages the channels in short runs, writes the means from the shared write
 * position on, and only then moves that position. A reader takes the position first and copies
 * what lies before it, so it finds those samples already written.
 */
#include "DSP/ScopeTap.h"

#include "DSP/Lanes.h"

#include <algorithm>

namespace tarnovela::dsp {
namespace {

/// The means are worked out a vector at a time before they go into the ring, which takes one sample at a time.
constexpr int meanRun = 64;

std::array<float, meanRun> meansOf(const float* const* source, int channels, float scale, int start,
                                   int count) noexcept {
    std::array<float, meanRun> means;
    // With four lanes, a count of 22 gives 20 here, and the scalar loop below takes the last two.
    const int wholeCount = count / floatLanes * floatLanes;
    for (int i = 0; i < wholeCount; i += floatLanes) {
        Float4 sum = 0.0f;
        for (int channel = 0; channel < channels; ++channel) sum += load4(source[channel] + start + i);
        store4(means.data() + i, sum * scale);
    }
    for (int i = wholeCount; i < count; ++i) {
        float sum = 0.0f;
        for (int channel = 0; channel < channels; ++channel) sum += source[channel][start + i];
        means[static_cast<std::size_t>(i)] = sum * scale;
    }
    // Entries from `count` on are left uninitialised, so callers read no further.
    return means;
}

/// Hands each of the block's means to `write`, with the position it belongs at.
template <typename Write>
void forEachMean(const juce::AudioBuffer<float>& buffer, int numChannels, std::uint32_t position,
                 Write&& write) noexcept {
    const int samples = buffer.getNumSamples();
    const int channels = std::min(buffer.getNumChannels(), numChannels);
    // Without channels the means are zeros, and the rings still move on by a block of silence.
    const float scale = channels > 0 ? 1.0f / static_cast<float>(channels) : 0.0f;
    const float* const* source = buffer.getArrayOfReadPointers();

    for (int start = 0; start < samples; start += meanRun) {
        const int count = std::min(meanRun, samples - start);
        const std::array<float, meanRun> means = meansOf(source, channels, scale, start, count);
        for (int i = 0; i < count; ++i) write(position++, means[i]);
    }
}

} // namespace

void ScopeTap::reset() noexcept {
    pre.clear();
    post.clear();
    writeIndex.reset();
}

void ScopeTap::push(Ring& ring, const juce::AudioBuffer<float>& buffer, int numChannels, bool advance) noexcept {
    forEachMean(buffer, numChannels, writeIndex.load(),
                [&](std::uint32_t position, float mean) { ring.write(position, mean); });
    // Left where it is, the position makes the next push start at the same sample, which lines up
    // the two rings.
    if (advance) writeIndex.advance(buffer.getNumSamples());
}

void ScopeTap::pushToBoth(const juce::AudioBuffer<float>& buffer, int numChannels) noexcept {
    forEachMean(buffer, numChannels, writeIndex.load(), [&](std::uint32_t position, float mean) {
        pre.write(position, mean);
        post.write(position, mean);
    });
    writeIndex.advance(buffer.getNumSamples());
}

void ScopeTap::readLatest(float* preOut, float* postOut, int count) const noexcept {
    // Loaded once for both rings, so that the two pictures end at the same sample even if a block
    // arrives in between.
    const std::uint32_t end = writeIndex.load();
    pre.readBefore(end, preOut, count);
    post.readBefore(end, postOut, count);
}

} // namespace tarnovela::dsp
