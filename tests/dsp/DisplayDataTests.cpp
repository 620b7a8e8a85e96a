/*
 * Feeds known signals to the level meter and the two scope buffers, and compares what they give
 * back with figures worked out by hand. The meter tests cover the peak held until it is taken, the
 * running mean square, and the reading one meter lends to another. The scope tests push ramps in
 * blocks whose size does not divide the ramp's length, then read the newest frames. A ramp's value
 * tells its position, so a lost, repeated or shifted frame shows up as a wrong number.
 */
#include "DSP/LevelMeter.h"
#include "DSP/OutputScope.h"
#include "DSP/ScopeTap.h"
#include "support/Measurements.h"

#include <gtest/gtest.h>

#include <numeric>

namespace tarnovela::test {
namespace {

using namespace dsp;

Signal countFrom(float first, int length) {
    Signal signal(length);
    std::iota(signal.begin(), signal.end(), first);
    return signal;
}

TEST(LevelMeter, HoldsThePeakUntilTakenAndAveragesOver300Ms) {
    LevelMeter meter;
    meter.prepare(testRate);
    // The 14400 samples are 300 ms at 48 kHz, one time constant, so the mean square has gone 1 -
    // 1/e of the way from 0 to 0.25, about 0.158.
    inBlocks(toAudio(Signal(14400, -0.5f)), 111, [&](Audio& block, int) { meter.update(block, 2); });
    EXPECT_NEAR(meter.meanSquare.load(), 0.25 * (1.0 - std::exp(-1.0)), 1e-5);

    // A quieter block must not lower the held peak, which is a magnitude: -0.5 reads as 0.5.
    // Taking it clears it, so the second take finds 0.
    meter.update(toAudio(Signal(8, 0.1f)), 2);
    EXPECT_EQ(meter.peak.take(), 0.5f);
    EXPECT_EQ(meter.peak.take(), 0.0f);
}

TEST(LevelMeter, ANanResetsTheAverageAndIsNoPeak) {
    LevelMeter meter;
    meter.update(toAudio(Signal(64, 0.1f)), 2);
    // The first, a middle and the last sample of the block; the other 34 samples must still count
    // towards the peak.
    for (const int position : {0, 17, 34}) {
        Signal block(35, 0.2f);
        block[position] = std::nanf("");
        meter.update(toAudio(block), 2);
        EXPECT_EQ(meter.meanSquare.load(), 0.0f);
        EXPECT_EQ(meter.peak.take(), 0.2f);
    }
}

/// A meter that is lent the reading of the samples it will see takes it for the next block alone, and only for a block
/// of the size it was read from.
TEST(LevelMeter, TakesALentReadingForOneBlockOfItsSize) {
    struct Case {
        int samples, channels;
        bool taken;
    };
    // This peaks at 64 while the metered block peaks at 0.5, so the result tells which of the two
    // was used.
    const Audio read = toAudio(countFrom(1, 64));
    for (const auto [samples, channels, taken] : {Case{64, 2, true}, Case{63, 2, false}, Case{64, 1, false}}) {
        LevelMeter source, meter, fresh;
        for (LevelMeter* each : {&source, &meter, &fresh}) each->prepare(testRate);
        source.update(read, 2);

        meter.lend(source.lastReading);
        const Audio block = toAudio(Signal(samples, 0.5f));
        meter.update(block, channels);
        fresh.update(block, channels);
        const LevelMeter& expected = taken ? source : fresh;
        EXPECT_EQ(meter.lastReading.peak, expected.lastReading.peak) << samples << " x " << channels;
        EXPECT_EQ(meter.meanSquare.load(), expected.meanSquare.load()) << samples << " x " << channels;

        meter.update(block, channels);
        EXPECT_EQ(meter.lastReading.peak, 0.5f) << "the loan is over";
    }
}

TEST(OutputScope, KeepsTheNewestFramesAndShowsMonoOnBothSides) {
    const auto scope = std::make_unique<OutputScope>();
    inBlocks(toAudio(countFrom(0, 5000), 1), 999, [&](Audio& block, int) { scope->push(block, 1); });

    Signal left(4096), right(4096);
    scope->readLatest(left.data(), right.data(), 4096);
    // Of the values 0 to 4999, the newest 4096 start at 5000 - 4096 = 904.
    EXPECT_EQ(left, countFrom(904, 4096));
    EXPECT_EQ(right, left);
}

TEST(ScopeTap, HoldsTheSameSpanOfInputAndOutputInMono) {
    const auto tap = std::make_unique<ScopeTap>();
    inBlocks(toAudio(countFrom(0, 9000), countFrom(2, 9000)), 777, [&](Audio& block, int) {
        tap->push(tap->pre, block, 2, false);
        // With the left at n and the right at n + 2, the mean before this is n + 1. Turning the
        // left over makes it (-n + n + 2) / 2 = 1 at every position, which holds only if both
        // channels come from the same frame.
        block.applyGain(0, 0, block.getNumSamples(), -1.0f);
        tap->push(tap->post, block, 2, true);
    });

    Signal pre(2048), post(2048);
    tap->readLatest(pre.data(), post.data(), 2048);
    EXPECT_EQ(pre, countFrom(9000 - 2048 + 1, 2048));
    EXPECT_EQ(post, Signal(2048, 1.0f));
}

TEST(ScopeTap, PushedToBothHoldsTheSameMeansInEach) {
    struct Case {
        int channels;
        float firstMean;
    };
    // In stereo the first frame is (0 + 7) / 2 = 3.5, so the span read back starts at 952 + 3.5 =
    // 955.5.
    for (const auto [channels, firstMean] : {Case{1, 0.0f}, Case{2, 3.5f}}) {
        const auto tap = std::make_unique<ScopeTap>();
        inBlocks(toAudio(countFrom(0, 3000), countFrom(7, 3000)), 333,
                 [&](Audio& block, int) { tap->pushToBoth(block, channels); });

        Signal pre(2048), post(2048);
        tap->readLatest(pre.data(), post.data(), 2048);
        EXPECT_EQ(pre, countFrom(3000 - 2048 + firstMean, 2048)) << channels;
        EXPECT_EQ(post, pre) << channels;
    }
}

} // namespace
} // namespace tarnovela::test
