#include "DSP/ModuleSwitch.h"
#include "support/Measurements.h"

#include <gtest/gtest.h>

namespace tarnovela::test {
namespace {

/// Ones go in and the stage inverts them, so the sign of the output tells which path is heard.
template <typename IsActive> Signal runSwitch(int samples, int blockSize, IsActive isActiveAt) {
    dsp::ModuleSwitch moduleSwitch;
    moduleSwitch.prepare(testRate, 64, 2, true);
    return channelOf(inBlocks(toAudio(Signal(samples, 1.0f)), blockSize,
                              [&](Audio& block, int start) {
                                  moduleSwitch.captureDry(block);
                                  block.applyGain(-1.0f);
                                  moduleSwitch.apply(block, isActiveAt(start));
                              }),
                     1);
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

} // namespace
} // namespace tarnovela::test
