/*
 * Checks the compressor's gain in its classic and modern modes: the static curve, the timing, the
 * held steps, switching without jumps and recovery from a NaN. Most tests send a signal of known
 * level through the engine and subtract that level from the output, which leaves the gain in dB.
 * The engine keeps its state between calls, so several tests run more than one signal through one
 * instance, and there the order of the calls matters.
 */
#include "DSP/Comp/CompEngine.h"
#include "RunThrough.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarnovela::test {
namespace {

using Settings = dsp::CompSettings;

struct Comp : dsp::CompEngine {
    explicit Comp(const Settings& initial) {
        setSettings(initial);
        setSampleRate(testRate);
    }
};

// A sine's RMS lies 3.0103 dB below its peak, so the peak is raised by that much to put the RMS at
// levelDb.
Signal toneAtRms(double levelDb, double seconds = 1.5) { return sine(1000.0, levelDb + 3.0103, seconds); }

/// It has the same power in every sample and passes the high-pass, so the output shows the gain.
Signal steadyLevel(double levelDb, double seconds) {
    Signal signal(samplesIn(seconds), static_cast<float>(gainOf(levelDb)));
    // Alternating the sign puts the signal at half the sample rate while its square stays
    // constant.
    for (std::size_t i = 1; i < signal.size(); i += 2) signal[i] = -signal[i];
    return signal;
}

Signal gainsDb(Comp& comp, double levelDb, double seconds) {
    Signal signal = runThrough(comp, steadyLevel(levelDb, seconds));
    // The absolute value undoes the alternating sign. An output of -27.5 dB for an input of -20 dB
    // becomes a gain of -7.5 dB.
    for (float& sample : signal) sample = static_cast<float>(dbOf(std::abs(sample)) - levelDb);
    return signal;
}

TEST(Comp, SettlesOnItsCurveInBothModes) {
    struct Case {
        Settings settings;
        double inputDb, classicDb, modernDb;
    };
    // The plain rows fit a threshold of -30 dB and a ratio of 4: -20 dB is 10 dB over, 2.5 dB of
    // that remain, and the output is -27.5 dB. At a ratio of 99.5 the output must be the threshold
    // itself, as the 0.2 dB that plain division would leave exceeds the tolerance. The knee and
    // the side-chain high-pass change only the modern result: at the threshold a 12 dB knee takes
    // 0.75 * 6 * 6 / (2 * 12) = 1.125 dB. Half mix averages linear gains, (1 + 0.422) / 2, or
    // about -2.96 dB.
    for (Case c : {Case{{}, -20, -27.5, -27.5}, Case{{}, -40, -40, -40}, Case{{.ratio = 99.5f}, -10, -30, -30},
                   Case{{.kneeDb = 12.0f}, -30, -30, -31.125}, Case{{.makeupDb = 6.0f}, -20, -21.5, -21.5},
                   Case{{.makeupDb = 6.0f, .autoGain = true}, -20, -16.25, -16.25},
                   Case{{.mix = 0.5f}, -20, -22.96, -22.96}, Case{{.sidechainHpfHz = 4000.0f}, -20, -27.5, -20}}) {
        c.settings.on = true;
        for (const int modern : {0, 1}) {
            c.settings.modern = modern;
            Comp comp{c.settings};
            EXPECT_NEAR(c.inputDb + settledChangeDb(comp, toneAtRms(c.inputDb)), modern ? c.modernDb : c.classicDb, 0.1)
                << "modern " << modern;
        }
    }
}

TEST(Comp, TurnsBothChannelsDownForTheLouderOneAndShowsTheReductionBeforeMakeup) {
    for (const int modern : {0, 1}) {
        Comp comp{{.on = true, .modern = modern, .makeupDb = 3.0f}};
        const Audio output = runThrough(comp, toAudio(toneAtRms(-50.0), toneAtRms(-20.0)));
        // The quiet channel alone would stay below the threshold. It gets the louder one's 7.5 dB
        // of reduction and then the makeup: -50 - 7.5 + 3 = -54.5.
        EXPECT_NEAR(rmsDb(between(channelOf(output, 0), 1.4, 1.5)), -54.5, 0.1);
        EXPECT_NEAR(comp.publishedGrDb.take(), -7.5, 0.1);
        EXPECT_NEAR(comp.publishedLevelDb.load(), -20.0, 0.2);
    }
}

TEST(Comp, ClassicStepsAfterEachWindowWhenItHasNoTime) {
    Comp comp{{.on = true, .timeMs = 0.0f}};
    const Signal gain = gainsDb(comp, -20.0, 0.01);
    // A window is 256 samples long: sample 255 still has unity gain and sample 257 the full
    // reduction.
    EXPECT_NEAR(gain[255], 0.0, 0.001);
    EXPECT_NEAR(gain[257], -7.5, 0.001);

    comp.setSettings({.on = true, .thresholdDb = -40.0f, .timeMs = 0.0f});
    // 20 dB over the new threshold at a ratio of 4 gives 20 * 0.75 = 15 dB, expected at the second
    // sample already.
    EXPECT_NEAR(gainsDb(comp, -20.0, 0.001)[1], -15.0, 0.001) << "a new threshold does not wait for the window";
}

TEST(Comp, ClassicCoversTheSameShareOfTheWayInEachWindow) {
    Comp comp{{.on = true}};
    const Signal gain = gainsDb(comp, -20.0, 0.1);
    const double target = gainOf(-7.5);
    // The share is taken of the linear gain, not of dB. Each window closes 256/1920 of the
    // remaining distance, so after eight steps 0.867^8 = 0.318 of it is left, which makes about
    // -4.35 dB on the way to -7.5.
    EXPECT_NEAR(gain[256 * 9], dbOf(target + (1.0 - target) * std::pow(1.0 - 256.0 / 1920.0, 8)), 0.02);
}

TEST(Comp, ModernAttacksAndReleasesAtItsOwnTimes) {
    Comp comp{{.on = true, .modern = 1, .attackMs = 50.0f, .releaseMs = 300.0f}};
    // After one time constant 63.2 % of the way is done, here counted in dB: about -4.74. The call
    // runs on to a full second, so the release below starts from the settled -7.5 dB.
    EXPECT_NEAR(gainsDb(comp, -20.0, 1.0)[samplesIn(0.052)], -7.5 * 0.632, 0.1);
    // -60 dB is under the threshold, so the gain heads for 0 dB and 36.8 % of the reduction
    // remains after the release time.
    EXPECT_NEAR(gainsDb(comp, -60.0, 1.0)[samplesIn(0.303)], -7.5 * 0.368, 0.1);
}

TEST(Comp, LofiHoldsTheGainInSteps) {
    for (const int modern : {0, 1}) {
        Comp comp{{.on = true, .modern = modern, .lofi = true, .lofiHoldMs = 10.0f}};
        const Signal gain = gainsDb(comp, -20.0, 0.03);
        // A hold of 10 ms is 480 samples: the first step covers samples 0 to 479 and the next one
        // ends at 959.
        EXPECT_EQ(gain[0], gain[479]);
        EXPECT_LT(gain[481], gain[479] - 3.0f);
        EXPECT_EQ(gain[481], gain[959]);
    }
}

TEST(Comp, ChangesModeAndSwitchesOffAndOnWithoutAJump) {
    Comp comp{{.on = true}};
    Signal gain = gainsDb(comp, -20.0, 0.5);
    for (const Settings& settings : {Settings{.on = true, .modern = 1}, Settings{.on = true}}) {
        comp.setSettings(settings);
        // Both modes settle at the same -7.5 dB here, so any deviation comes from the change of
        // mode.
        for (const float db : gainsDb(comp, -20.0, 0.05)) ASSERT_NEAR(db, -7.5, 0.01);
    }
    for (const Settings& settings : {Settings{}, Settings{.on = true, .makeupDb = 6.0f}, Settings{}}) {
        comp.setSettings(settings);
        // Each stretch is appended to the last, so a jump at the moment of switching counts as a
        // step too.
        gain = joined({gain, gainsDb(comp, -20.0, 0.05)});
    }
    EXPECT_LT(largestStep(gain), 0.02);
    // Compared exactly: once the fade to off has finished, samples pass bit for bit.
    EXPECT_EQ(runThrough(comp, noise(0.0, 0.1)), noise(0.0, 0.1));
    EXPECT_EQ(comp.publishedGrDb.take(), 0.0f);
    EXPECT_EQ(comp.publishedLevelDb.load(), -120.0f);

    Comp off{{}};
    runThrough(off, noise(0.0, 0.1));
    EXPECT_EQ(off.outputMeter.peak.take(), off.inputMeter.peak.take()) << "switched off, the output is the input";
    EXPECT_EQ(off.outputMeter.meanSquare.load(), off.inputMeter.meanSquare.load());
}

TEST(Comp, WorksOnAfterANan) {
    for (const int modern : {0, 1}) {
        Comp comp{{.on = true, .modern = modern}};
        // One NaN is enough to spoil a recursive filter or follower for good if it gets into its
        // state. The gain has to settle normally afterwards.
        runThrough(comp, Signal{0.0f, std::numeric_limits<float>::quiet_NaN()});
        const Signal gain = gainsDb(comp, -20.0, 0.5);
        EXPECT_TRUE(allFinite(gain));
        EXPECT_NEAR(gain.back(), -7.5, 0.01);
    }
}

} // namespace
} // namespace tarnovela::test
