#include "DSP/DryMix.h"
#include "support/Measurements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

namespace tarnovela::test {
namespace {

constexpr int ringCapacity = 1000;
constexpr int chainLatency = 100;

/// The chain only delays, so a blend of its output with the delayed input gives that delayed input back, whatever
/// the mix. The blocks are of the sizes given, over and over.
Signal blendedThroughDelay(const Signal& input, const std::vector<int>& blockSizes) {
    dsp::DryMix dryMix;
    dryMix.prepare(1, ringCapacity, 0.5f, chainLatency);
    std::vector<float> chain(chainLatency, 0.0f);
    Audio audio = toAudio(input, 1);
    for (int start = 0, block = 0; start < audio.getNumSamples(); ++block) {
        const int length = std::min(blockSizes[block % blockSizes.size()], audio.getNumSamples() - start);
        Audio samples{audio.getArrayOfWritePointers(), 1, start, length};
        dryMix.captureDry(samples);
        for (float& sample : std::span{samples.getWritePointer(0), static_cast<std::size_t>(length)}) {
            chain.push_back(sample);
            sample = chain.front();
            chain.erase(chain.begin());
        }
        dryMix.apply(samples, 0.5f, chainLatency);
        start += length;
    }
    return channelOf(audio);
}

TEST(DryMix, BlendsWithTheRightInputAfterABlockTooLongForItsRing) {
    const Signal input = noise(-6.0, 0.2);
    const Signal expected = delayed(input, chainLatency);
    // Blocks that the ring holds; longer than it holds blended; longer than the whole ring, which it then wraps.
    for (const std::vector<int>& blockSizes :
         std::vector<std::vector<int>>{{64}, {64, 64, 700, 64, 64, 33}, {64, 2 * ringCapacity + 77, 64, 1, 200}})
        EXPECT_EQ(blendedThroughDelay(input, blockSizes), expected) << "longest block " << std::ranges::max(blockSizes);
}

} // namespace
} // namespace tarnovela::test
