#include "DSP/ModuleSwitch.h"
#include "support/Measurements.h"

#include <gtest/gtest.h>

namespace tarnovela::test {
namespace {

enum class Path { inPlace, aside };

/// The stage inverts what comes in. Off and at rest, it may work aside, on a copy of the block.
template <typename IsActive>
Audio runSwitch(Audio audio, int blockSize, IsActive isActiveAt, Path path, bool initialState = true) {
    dsp::ModuleSwitch moduleSwitch;
    moduleSwitch.prepare(testRate, 64, 2, initialState);
    return inBlocks(std::move(audio), blockSize, [&](Audio& block, int start) {
        if (path == Path::aside && moduleSwitch.canWorkAside(block)) {
            Audio copy = moduleSwitch.copyAside(block);
            copy.applyGain(-1.0f);
            return moduleSwitch.applyAside(block, isActiveAt(start));
        }
        moduleSwitch.captureDry(block);
        block.applyGain(-1.0f);
        moduleSwitch.apply(block, isActiveAt(start));
    });
}

/// Ones go in, so the sign of the output tells which path is heard.
template <typename IsActive> Signal runSwitch(int samples, int blockSize, IsActive isActiveAt) {
    const Audio input = toAudio(Signal(samples, 1.0f));
    const Signal output = channelOf(runSwitch(input, blockSize, isActiveAt, Path::inPlace), 1);
    EXPECT_EQ(channelOf(runSwitch(input, blockSize, isActiveAt, Path::aside), 1), output);
    return output;
}

TEST(ModuleSwitch, GoesThroughSilenceInTenMilliseconds) {
    const Signal output = runSwitch(1024, 64, [](int start) { return start < 64; });

    Signal expected(64, -1.0f);
    for (int step = 240; step > 1; --step) expected.push_back(-static_cast<float>(step) / 240.0f);
    for (int step = 0; step <= 240; ++step) expected.push_back(static_cast<float>(step) / 240.0f);
    expected.resize(1024, 1.0f);
    EXPECT_EQ(output, expected);
}

TEST(ModuleSwitch, FinishesAChangeBeforeItTurnsBack) {
    const Signal output = runSwitch(1200, 64, [](int start) { return start > 0; });
    EXPECT_EQ(output[500], 1.0f);
    EXPECT_EQ(output.back(), -1.0f);
    EXPECT_LT(largestStep(output), 2.01 / 240);
}

TEST(ModuleSwitch, LeavesABlockItCannotHoldAlone) {
    EXPECT_EQ(runSwitch(8193, 8193, [](int) { return false; }), Signal(8193, -1.0f));
}

TEST(ModuleSwitch, SoundsTheSameWhenTheStageWorksAside) {
    const Audio input = toAudio(speech(0.2), noise(-20, 0.2));
    const auto isActiveAt = [](int start) { return (start / 1000) % 3 == 1; };
    for (const int blockSize : {7, 100}) {
        const Audio inPlace = runSwitch(input, blockSize, isActiveAt, Path::inPlace, false);
        const Audio aside = runSwitch(input, blockSize, isActiveAt, Path::aside, false);
        for (const int channel : {0, 1}) EXPECT_EQ(channelOf(aside, channel), channelOf(inPlace, channel));
    }
}

} // namespace
} // namespace tarnovela::test
