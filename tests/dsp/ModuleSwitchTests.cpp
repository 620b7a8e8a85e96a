/*
 * Puts a stage that inverts its input behind the module switch and checks what is heard as the
 * stage goes on and off. With ones as input, 1 means the input, −1 the stage, and anything between
 * a fade. The stage can overwrite the block after the dry sound has been captured, or work on a
 * copy while the block stays dry, and both ways must sound the same.
 */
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
        // Whether the stage may work aside can change from block to block, so it is asked each
        // time, and a refusal falls back to working in place.
        if (path == Path::aside && moduleSwitch.canWorkAside(block)) {
            Audio copy = moduleSwitch.copyAside(block);
            copy.applyGain(-1.0f);
            return moduleSwitch.applyAside(block, isActiveAt(start));
        }
        // The dry sound must be captured before the stage overwrites the block, or there would be
        // nothing left to fade to.
        moduleSwitch.captureDry(block);
        block.applyGain(-1.0f);
        return moduleSwitch.apply(block, isActiveAt(start));
    });
}

/// Ones go in, so the sign of the output tells which path is heard.
template <typename IsActive> Signal runSwitch(int samples, int blockSize, IsActive isActiveAt) {
    const Audio input = toAudio(Signal(samples, 1.0f));
    const Signal output = channelOf(runSwitch(input, blockSize, isActiveAt, Path::inPlace), 1);
    // Running both paths here makes each test that uses this helper cover them both.
    EXPECT_EQ(channelOf(runSwitch(input, blockSize, isActiveAt, Path::aside), 1), output);
    return output;
}

TEST(ModuleSwitch, GoesThroughSilenceInTenMilliseconds) {
    const Signal output = runSwitch(1024, 64, [](int start) { return start < 64; });

    Signal expected(64, -1.0f);
    // The way down takes 239 samples and the way up 241, together 480 or 10 ms at 48 kHz. It goes
    // from −2/240 straight to 0, so the largest step is 2/240, which the limit in the next test
    // allows for.
    for (int step = 240; step > 1; --step) expected.push_back(-static_cast<float>(step) / 240.0f);
    for (int step = 0; step <= 240; ++step) expected.push_back(static_cast<float>(step) / 240.0f);
    expected.resize(1024, 1.0f);
    EXPECT_EQ(output, expected);
}

TEST(ModuleSwitch, FinishesAChangeBeforeItTurnsBack) {
    // The stage is off for the first block only and wanted back at sample 64, in the middle of the
    // fade. The fade still runs to its end at 480. The way back can begin with the block at 512
    // and is over near 992, before the output ends.
    const Signal output = runSwitch(1200, 64, [](int start) { return start > 0; });
    EXPECT_EQ(output[500], 1.0f);
    EXPECT_EQ(output.back(), -1.0f);
    EXPECT_LT(largestStep(output), 2.01 / 240);
}

TEST(ModuleSwitch, LeavesABlockItCannotHoldAlone) {
    // One sample more than 8192 is too many to hold. With no dry copy to fade to, the stage stays
    // heard although it is switched off.
    EXPECT_EQ(runSwitch(8193, 8193, [](int) { return false; }), Signal(8193, -1.0f));
}

TEST(ModuleSwitch, SoundsTheSameWhenTheStageWorksAside) {
    const Audio input = toAudio(speech(0.2), noise(-20, 0.2));
    // The stage is on for the second thousand of every three thousand samples. As this is asked at
    // the start of a block, the exact sample of a change depends on the block size, and only runs
    // of equal size are compared.
    const auto isActiveAt = [](int start) { return (start / 1000) % 3 == 1; };
    for (const int blockSize : {7, 100}) {
        const Audio inPlace = runSwitch(input, blockSize, isActiveAt, Path::inPlace, false);
        const Audio aside = runSwitch(input, blockSize, isActiveAt, Path::aside, false);
        for (const int channel : {0, 1}) EXPECT_EQ(channelOf(aside, channel), channelOf(inPlace, channel));
    }
}

/// The chain knows what a block holds by what the switch reports, and hands on the level of the input or the output.
TEST(ModuleSwitch, TellsWhetherTheInputTheOutputOrABlendIsHeard) {
    using Heard = dsp::ModuleSwitch::Heard;
    struct Case {
        int switchChannels, blockSize;
        Path path;
    };
    // Too long a block cannot be held, and a channel beyond the switch's keeps the stage's output.
    for (const auto [switchChannels, blockSize, path] : {Case{2, 64, Path::inPlace}, Case{2, 64, Path::aside},
                                                         Case{1, 64, Path::aside}, Case{2, 8193, Path::inPlace}}) {
        dsp::ModuleSwitch moduleSwitch;
        moduleSwitch.prepare(testRate, 64, switchChannels, true);
        inBlocks(toAudio(Signal(24 * blockSize, 1.0f)), blockSize, [&](Audio& block, int start) {
            // The stage is on for 2 blocks, off for 12 and then on again. Twelve blocks of 64 are
            // 768 samples, longer than the fade of 480, so both pure states and the blends between
            // them occur.
            const bool active = start < 2 * blockSize || start >= 14 * blockSize;
            Heard heard;
            if (path == Path::aside && moduleSwitch.canWorkAside(block)) {
                moduleSwitch.copyAside(block).applyGain(-1.0f);
                heard = moduleSwitch.applyAside(block, active);
            } else {
                moduleSwitch.captureDry(block);
                block.applyGain(-1.0f);
                heard = moduleSwitch.apply(block, active);
            }
            const auto all = [&](float value) {
                return std::ranges::all_of(std::span{block.getArrayOfReadPointers(), 2}, [&](const float* channel) {
                    return std::all_of(channel, channel + block.getNumSamples(), [&](float x) { return x == value; });
                });
            };
            // The expected answer is read from the samples themselves, over both channels. With
            // one channel in the switch, the second stays at −1, so a switched-off stage counts as
            // a blend even after the fade.
            EXPECT_EQ(heard, all(1.0f)    ? Heard::input
                             : all(-1.0f) ? Heard::output
                                          : Heard::blend)
                << switchChannels << " channels, blocks of " << blockSize << ", at " << start;
        });
    }
}

} // namespace
} // namespace tarnovela::test
