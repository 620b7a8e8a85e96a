#include "plugin/HostMatrix.h"
#include "plugin/RestlessHost.h"
#include "support/Measurements.h"

#include <gtest/gtest.h>

namespace tarnovela::test {
namespace {

/// Plays `input` through the plug-in prepared for blocks of `announcedBlock`, in the blocks of the take.
Audio play(const HostCell& cell, const Take& take, int announcedBlock, Audio audio) {
    Processor processor{cell.subject->settings};
    processor.prepare(cell.sampleRate, announcedBlock, cell.numChannels);
    const juce::ScopedNoDenormals noDenormals;
    int start = 0;
    for (const int length : take.blocks) {
        if (start == take.switchOffAt) processor.set(cell.subject->off);
        if (start == take.switchOnAt) processor.set(cell.subject->settings);
        Audio block{audio.getArrayOfWritePointers(), cell.numChannels, start, length};
        runBlock(*processor, block, processor.midi, false);
        processor.transport.samplePosition += length;
        start += length;
    }
    return audio;
}

struct HostMatrix : testing::TestWithParam<HostCell> {};

INSTANTIATE_TEST_SUITE_P(Hosts, HostMatrix, testing::ValuesIn(hostCells()),
                         [](const testing::TestParamInfo<HostCell>& cell) { return nameOf(cell.param); });

Signal part(const Audio& audio, int channel, int from, int to) {
    const float* samples = audio.getReadPointer(channel);
    return {samples + from, samples + to};
}

/// Long enough for every stage to have faded out, and every delay to have emptied.
constexpr double settleSeconds = 0.15;

/// The chain's own crossfade out of a stage and into its bypass, once the stage has told it that it rests.
constexpr double switchFadeSeconds = 0.01;

// Hosts announce any largest block, then play blocks of that size, of 1 or of any size between, and now and then a
// longer one, and they switch stages while they play. The stages sound as they would in even blocks until they are
// switched, and once off they let the input through untouched.
TEST_P(HostMatrix, PlaysAnyTakeAsInEvenBlocksAndIsTransparentOnceOff) {
    const HostCell& cell = GetParam();
    const Take take = takeFor(cell);
    const Audio input = voiceFor(cell, take.length());

    const Audio output = play(cell, take, cell.announcedBlock, input);
    ASSERT_TRUE(allFinite(output));

    const Audio expected = play(cell, evenTakeLike(take), evenBlock, input);
    const int settled = settledAfter(take, static_cast<int>(settleSeconds * cell.sampleRate)) +
                        static_cast<int>(std::ceil(switchFadeSeconds * cell.sampleRate));
    ASSERT_GT(take.switchOnAt - settled, evenBlock) << "the take must let the stage rest";
    for (int channel = 0; channel < cell.numChannels; ++channel) {
        SCOPED_TRACE(testing::Message() << "channel " << channel);
        EXPECT_LT(residualDb(part(output, channel, 0, take.switchOffAt), part(expected, channel, 0, take.switchOffAt)),
                  cell.subject->evenBlocksDb);
        EXPECT_TRUE(part(output, channel, settled, take.switchOnAt) == part(input, channel, settled, take.switchOnAt));
    }
}

} // namespace
} // namespace tarnovela::test
