#include "DSP/Drive/DriveEngine.h"
#include "RunThrough.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarnovela::test {
namespace {

using Settings = dsp::DriveSettings;

constexpr int latency = 6;
constexpr double toneHz = 997.0;

struct Drive : dsp::DriveEngine {
    explicit Drive(const Settings& initial, int maxBlockSize = 512) {
        settings = initial;
        prepare(testRate, maxBlockSize, 2);
    }
};

Signal drivenTone(const Settings& settings, double frequencyHz = toneHz) {
    Drive drive{settings};
    runThrough(drive, sine(frequencyHz, -12.0, 1.0));
    return runThrough(drive, sine(frequencyHz, -12.0, 1.0));
}

double harmonicDbc(const Signal& signal, int harmonic, double frequencyHz = toneHz) {
    return toneDb(signal, harmonic * frequencyHz) - toneDb(signal, frequencyHz);
}

TEST(Drive, IsSixSamplesLateWhetherOnOrOff) {
    const Signal input = speech(0.5);
    Drive off{{}}, on{{.on = true}};
    EXPECT_EQ(on.latencySamples.load(), latency);
    EXPECT_EQ(delayBetween(input, runThrough(on, input), 20), latency);
    EXPECT_EQ(runThrough(off, input), delayed(input, latency));
}

TEST(Drive, KeepsTheLoudnessAtAnyAmount) {
    for (const float amount : {0.0f, 0.02f, 0.05f, 0.1f, 0.2f, 0.3f, 0.45f, 0.6f, 0.8f, 1.0f})
        EXPECT_NEAR(rmsDb(drivenTone({.on = true, .amount = amount})), -15.01, 0.1) << amount;
}

TEST(Drive, AudibleAliasesStayEightyDecibelsDownAtFullDrive) {
    const Signal output = drivenTone({.on = true, .amount = 1.0f});
    const double fundamentalDb = toneDb(output, toneHz);
    for (int harmonic = 25; harmonic <= 300; ++harmonic) {
        const double aliasHz = std::abs(std::remainder(harmonic * toneHz, testRate));
        // The first two harmonics past Nyquist fall on the slope of the half-band filter, and fold to above 22 kHz.
        EXPECT_LT(toneDb(output, aliasHz) - fundamentalDb, aliasHz < 22000.0 ? -80.0 : -64.0) << aliasHz << " Hz";
    }
}

TEST(Drive, AddsOddAndEvenHarmonicsButNoOffset) {
    const Signal moderate = drivenTone({.on = true, .amount = 0.3f});
    EXPECT_GT(harmonicDbc(moderate, 2), -30.0);
    EXPECT_LT(toneDb(moderate, 0.0), -90.0);

    const Signal heavy = drivenTone({.on = true, .amount = 1.0f});
    EXPECT_GT(harmonicDbc(heavy, 3), -12.0);
    EXPECT_NEAR(toneDb(drivenTone({.on = true, .amount = 1.0f, .mix = 0.5f}), 3 * toneHz),
                toneDb(heavy, 3 * toneHz) - 6.02, 0.01);

    for (const Settings& clean : {Settings{.on = true, .amount = 0.0f}, Settings{.on = true, .mix = 0.0f}})
        EXPECT_LT(harmonicDbc(drivenTone(clean), 3), -120.0);
}

TEST(Drive, ToneSparesTheOtherEndOfTheSpectrum) {
    const auto thirdHarmonicDbc = [](float tone, double frequencyHz) {
        return harmonicDbc(drivenTone({.on = true, .tone = tone}, frequencyHz), 3, frequencyHz);
    };
    EXPECT_LT(thirdHarmonicDbc(1.0f, 150.0), thirdHarmonicDbc(0.0f, 150.0) - 20.0);
    EXPECT_LT(thirdHarmonicDbc(-1.0f, 6000.0), thirdHarmonicDbc(0.0f, 6000.0) - 10.0);
}

TEST(Drive, GlidesAlikeInOneBlockAndInManyChunks) {
    const Signal input = speech(0.3);
    Drive small{{.on = true}, 37}, large{{.on = true}, 14400};
    small.settings = large.settings = {.on = true, .amount = 0.9f, .tone = 0.5f, .mix = 0.7f};
    EXPECT_LT(residualDb(runThrough(small, input, 1000), runThrough(large, input, 14400)), -110.0);
}

TEST(Drive, FadesInAndOutAndShowsItsInputInLineWithItsOutput) {
    const Signal input = sine(100.0, -12.0, 0.1);
    Drive drive{{}};
    Signal output;
    for (const bool on : {false, true, false}) {
        drive.settings.on = on;
        output = joined({output, runThrough(drive, input, 100)});
        EXPECT_EQ(drive.idle, !on);
    }
    EXPECT_LT(largestStep(output), 1.5 * largestStep(input));

    Signal pre(480), post(480);
    drive.scope.readLatest(pre.data(), post.data(), 480);
    EXPECT_EQ(pre, post);
    EXPECT_EQ(post.back(), output.back());
}

TEST(Drive, MutesTheRestOfABlockWithANanAndThenStartsAfresh) {
    Drive drive{{.on = true}}, fresh{{.on = true}};
    Signal broken = noise(-12.0, 0.005);
    broken[10] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(allFinite(runThrough(drive, broken)));
    EXPECT_EQ(runThrough(drive, noise(-12.0, 0.01)), runThrough(fresh, noise(-12.0, 0.01)));
}

} // namespace
} // namespace tarnovela::test
