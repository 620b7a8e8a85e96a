/*
 * Checks the de-esser at two levels. The first two tests compare its detector and reducer with
 * one-channel filters and a plain exponential, so that faster arithmetic cannot change the sound.
 * The others drive the whole DeEssDsp with tones and noise and check reduction, metering, release,
 * switching, listening and NaN handling in its bell, high-band and full modes. The processor reads
 * its public settings while running, so tests change them between runs on one instance, whose
 * delay and gain state carry over.
 */
#include "DSP/DeEss/DeEssDsp.h"
#include "DSP/OnePole.h"
#include "RunThrough.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarnovela::test {
namespace {

using Settings = dsp::DeEssSettings;

constexpr int bell = Settings::bellMode, highBand = Settings::highBandMode, full = Settings::fullMode;

// Settings are assigned before prepare(), so that it already finds the initial ones.
struct DeEss : dsp::DeEssDsp {
    explicit DeEss(const Settings& initial) {
        settings = initial;
        prepare(testRate);
    }
};

// Takes a peak level, not an RMS level.
Signal tone(double toneHz, double peakDb = -12.0) { return sine(toneHz, peakDb, 0.3); }

/// The detector and the reducer take both channels at once, and must round as filters taking one at a time do.
TEST(DeEss, FiltersBothChannelsAtOnceAsOneAtATime) {
    constexpr double frequencyHz = 6000.0, q = 1.2;
    const std::array<Signal, 2> inputs{speech(0.05), noise(-6.0, 0.05)};

    dsp::SibilanceDetector detector;
    dsp::SibilanceReducer reducer;
    detector.prepare(testRate);
    reducer.prepare(testRate);
    detector.tune(frequencyHz, q);
    reducer.tune(frequencyHz, q);

    // These are the one-channel references: the SimpleSvf pair stands for the detector's bands and
    // the Svf pair for the reducer's bell and shelf. They must get the same frequency and Q as the
    // units under test, with highBandQ for the high band and the shelf.
    dsp::SimpleSvf band, high;
    dsp::Svf bellFilter, shelfFilter;
    bellFilter.type = dsp::Svf::Type::bell;
    shelfFilter.type = dsp::Svf::Type::highShelf;
    for (auto* filter : {&band, &high}) filter->sampleRate = testRate;
    for (auto* filter : {&bellFilter, &shelfFilter}) filter->sampleRate = testRate;
    band.setFrequencyQ(frequencyHz, q);
    high.setFrequencyQ(frequencyHz, dsp::SibilanceDetector::highBandQ);
    bellFilter.setFrequencyQ(frequencyHz, q);
    shelfFilter.setFrequencyQ(frequencyHz, dsp::SibilanceDetector::highBandQ);

    // The powers that the ratios weigh, followed channel by channel.
    const float fast = dsp::followCoefficient(0.002, testRate), slow = dsp::followCoefficient(0.01, testRate);
    // One set per channel, because the followers run separately and only their results are merged.
    struct Powers {
        float band = 0.0f, high = 0.0f, slow = 0.0f, fast = 0.0f;
    };
    std::array<Powers, 2> powers;

    for (std::size_t i = 0; i < inputs[0].size(); ++i) {
        // A reduction that moves on every sample, in the bell and the shelf at once.
        const auto reductionDb = static_cast<float>(6.0 + 6.0 * std::sin(0.01 * static_cast<double>(i)));
        // The weights scale the reduction for bell, shelf and broadband gain in that order. A
        // reduction of 12 dB puts the bell at -12 dB and the shelf at -6 dB, and leaves the
        // broadband gain alone.
        reducer.setReduction(reductionDb, {1.0f, 0.5f, 0.0f});
        bellFilter.setGainDb(-reductionDb);
        shelfFilter.setGainDb(-reductionDb * 0.5f);

        const dsp::Frame x{inputs[0][i], inputs[1][i]};
        dsp::SibilanceDetector::Reading reading;
        ASSERT_TRUE(detector.next(x, 2, reading));
        const dsp::Frame reduced = reducer.process(x);
        dsp::BandReading expectedBand, expectedHigh;
        for (int channel = 0; channel < 2; ++channel) {
            Powers& p = powers[channel];
            // The powers start from the band signals that the detector itself reports. Those
            // signals are compared with the reference filters further down, so an error in either
            // part is still caught.
            const float b = reading.band.signal[channel], h = reading.high.signal[channel],
                        xx = x[channel] * x[channel];
            p.band += (b * b - p.band) * fast;
            p.high += (h * h - p.high) * fast;
            p.slow += (xx - p.slow) * slow;
            p.fast += (xx - p.fast) * fast;
            // The larger of the two followers is the reference, so a sudden onset, which the slow
            // one has not yet caught up with, does not inflate the ratio.
            const float reference = std::max(p.slow, p.fast);
            // Near silence the division would magnify noise, so such a channel adds nothing. If
            // both are that quiet, the expected ratios and powers stay 0.
            if (reference <= 1e-7f) continue;
            for (auto [noted, power] : {std::pair{&expectedBand, p.band}, std::pair{&expectedHigh, p.high}}) {
                // Ratio and power are maximised independently, so they may come from different
                // channels.
                noted->ratio = std::max(noted->ratio, power / reference);
                noted->power = std::max(noted->power, power);
            }
        }
        // Exact equality is intended throughout: even a difference in the last bit fails.
        ASSERT_EQ(reading.band.ratio, expectedBand.ratio) << "sample " << i;
        ASSERT_EQ(reading.high.ratio, expectedHigh.ratio) << "sample " << i;
        ASSERT_EQ(reading.band.power, expectedBand.power) << "sample " << i;
        ASSERT_EQ(reading.high.power, expectedHigh.power) << "sample " << i;
        for (int channel = 0; channel < 2; ++channel) {
            ASSERT_EQ(reading.band.signal[channel], static_cast<float>(band.tick(x[channel], channel).normalisedBand));
            ASSERT_EQ(reading.high.signal[channel], static_cast<float>(high.tick(x[channel], channel).high));
            // The bell runs before the shelf, and its output is rounded to float in between.
            // Changing the order or leaving out the rounding could alter the last bit. Each filter
            // keeps state, so it may be ticked only once per sample and channel.
            const auto notched = static_cast<float>(bellFilter.tick(x[channel], channel));
            ASSERT_EQ(reduced[channel], static_cast<float>(shelfFilter.tick(notched, channel))) << "sample " << i;
        }
    }
}

/// The broadband gain comes from a vector exponential, a run at a time or on its own, and must stay within rounding of
/// the plain one and the same either way.
TEST(DeEss, GainsTheWholeSignalAsThePlainExponentialDoes) {
    // `alone` gets one frame at a time and `inRuns` whole runs. Both are prepared and tuned alike
    // and see the same frames, so their outputs can be compared bit for bit.
    dsp::SibilanceReducer alone, inRuns;
    for (auto* reducer : {&alone, &inRuns}) {
        reducer->prepare(testRate);
        reducer->tune(6000.0, 1.2);
    }
    constexpr dsp::PerDeEssMode fullOnly{0.0f, 0.0f, 1.0f};
    // The weights leave bell and shelf idle, and the test goes on to processBroadband only if the
    // reducer agrees that its filters can stay as they are.
    ASSERT_TRUE(inRuns.keepsFilters(fullOnly));

    const Signal input = speech(0.05);
    dsp::SibilanceReducer::Run reductionsDb{};
    std::array<dsp::Frame, dsp::SibilanceReducer::longestRun> frames;
    for (std::size_t start = 0; start + reductionsDb.size() <= input.size(); start += reductionsDb.size()) {
        for (std::size_t i = 0; i < reductionsDb.size(); ++i) {
            // Sweeps the reduction between 0 and 20 dB, continuing the phase from run to run.
            reductionsDb[i] = static_cast<float>(10.0 + 10.0 * std::sin(0.003 * static_cast<double>(start + i)));
            frames[i] = {input[start + i], -input[start + i]};
        }
        // Drops up to four frames from a run, so lengths other than the full one can occur. Both
        // reducers skip the same frames.
        const int count = static_cast<int>(reductionsDb.size()) - static_cast<int>(start % 5);
        inRuns.processBroadband(reductionsDb, 1.0f, frames.data(), count);
        for (int i = 0; i < count; ++i) {
            alone.setReduction(reductionsDb[i], fullOnly);
            const dsp::Frame x{input[start + i], -input[start + i]};
            const dsp::Frame y = alone.process(x);
            ASSERT_EQ(frames[i], y) << "sample " << start + i;
            // The bell and the shelf pass the signal unchanged while they reduce nothing.
            const float plain = x[0] * std::exp(-reductionsDb[i] * 0.115129255f);
            // 0.115129255 is ln(10) / 20, so a reduction of 20 dB gives exp(-2.3026) = 0.1. The
            // tolerance is relative, less than two float epsilons of the expected value.
            ASSERT_NEAR(y[0], plain, 2e-7f * std::abs(plain)) << "sample " << start + i;
        }
    }
}

TEST(DeEss, DucksHissAndSparesVowelsAtAnyLevel) {
    struct Case {
        Settings settings;
        double toneHz, changeDb;
    };
    // Rows without a reductionDb expect 10 dB when fully reduced. In the threshold row, 10 * 0.75
    // / 4 = 1.875 dB.
    for (Case c :
         {Case{{.mode = full}, 1000, 0}, Case{{.mode = full}, 9000, -10},
          Case{{.mode = full, .reductionDb = 4.0f}, 9000, -4}, Case{{.mode = bell}, 300, 0},
          Case{{.mode = bell}, 5000, -10}, Case{{.mode = highBand}, 1000, 0}, Case{{.mode = highBand}, 18000, -10},
          // At the threshold the knee asks for 3/4 dB of the 4 dB that make up the whole reduction.
          Case{{.mode = bell, .thresholdDb = 0.0f}, 5000, -1.875},
          // Only the bell acts on a tone that crosses zero as seldom as a vowel does.
          Case{{.mode = bell, .freqHz = 2500.0f}, 2500, -10}, Case{{.mode = full, .freqHz = 2000.0f}, 2500, 0}}) {
        c.settings.on = true;
        // The levels lie 39 dB apart and must give the same change, because detection weighs a
        // band against the whole signal and not against a fixed level.
        for (const double peakDb : {-6.0, -45.0}) {
            DeEss deEss{c.settings};
            EXPECT_NEAR(settledChangeDb(deEss, tone(c.toneHz, peakDb)), c.changeDb, 0.1)
                << "mode " << c.settings.mode << ", " << c.toneHz << " Hz at " << peakDb << " dB";
        }
    }
}

TEST(DeEss, OnlyTheFullModeTakesTheVoiceDownWithTheHiss) {
    for (const int mode : {bell, highBand, full}) {
        DeEss deEss{{.on = true, .mode = mode, .freqHz = 7000.0f}};
        // The voice is alone in the left channel and the hiss alone in the right. The detection is
        // shared, so the left channel shows what the hiss does to a voice: in full mode -30 dB
        // becomes -40 dB, while the bell and the shelf leave 200 Hz alone.
        const Signal voice = channelOf(runThrough(deEss, toAudio(tone(200, -30), tone(9000))), 0);
        EXPECT_NEAR(toneDb(between(voice, 0.2, 0.3), 200), mode == full ? -40.0 : -30.0, 0.1) << mode;
        EXPECT_NEAR(deEss.gainReductionDb.take(), -10.0, 0.1) << mode;
    }
}

TEST(DeEss, ShowsItsLevelOnTheScaleOfTheThreshold) {
    for (const int mode : {highBand, full}) {
        DeEss deEss{{.on = true, .mode = mode}};
        runThrough(deEss, tone(5000));
        // Discards the reading of the first run, in which the followers were still settling, so
        // the second take covers the settled tone only.
        deEss.relativeLevelDb.take();
        runThrough(deEss, tone(5000));
        EXPECT_NEAR(deEss.relativeLevelDb.take(), mode == full ? 1.0 : -3.0, 0.1);
    }
}

TEST(DeEss, LetsGoInTheReleaseTime) {
    DeEss deEss{{.on = true, .releaseMs = 200.0f}};
    runThrough(deEss, tone(9000, -30));
    const Signal vowel = runThrough(deEss, tone(1000));
    // The hiss has left a reduction of 10 dB. After about the release time 36.8 % of it remains,
    // so the tone's peak is expected at -12 - 3.68 = -15.68 dB. The 1 ms window spans a whole
    // period of 1 kHz, so it contains that peak.
    EXPECT_NEAR(peakDb(between(vowel, 0.197, 0.198)), -12.0 - 10.0 * 0.368, 0.1);
}

TEST(DeEss, ChangesModeAndSwitchesOffWithoutAClick) {
    // 0.1 s holds 10 whole periods of the left tone and 900 of the right one, so the runs join
    // without a jump of their own.
    const Audio input = toAudio(sine(100, -20, 0.1), sine(9000, -6, 0.1));
    DeEss deEss{{}};
    Signal voice;
    for (const Settings& settings : {Settings{}, Settings{.on = true}, Settings{.on = true, .mode = bell},
                                     Settings{.on = true, .freqHz = 3000.0f}, Settings{}}) {
        deEss.settings = settings;
        voice = joined({voice, channelOf(runThrough(deEss, input), 0)});
        // Off must really be reached by the end of a run, once the fade has finished, and not
        // merely requested.
        EXPECT_EQ(deEss.isActive, settings.on);
    }
    // A click would show as a step steeper than the sine's own steepest one; 10 % is allowed for
    // the gain's movement.
    EXPECT_LT(largestStep(voice), 1.1 * largestStep(channelOf(input, 0)));
}

TEST(DeEss, ListensToTheBandOfItsModeButOnlyDelaysWhileOff) {
    struct Case {
        int mode;
        double changeDb;
    };
    // The bell's band passes its centre unchanged, while in full mode the same tone comes out at
    // half power, -3.01 dB.
    for (const auto [mode, changeDb] : {Case{bell, 0.0}, Case{full, -3.01}}) {
        DeEss deEss{{.on = true, .mode = mode}};
        deEss.listenEnabled.store(true);
        EXPECT_NEAR(settledChangeDb(deEss, tone(5000)), changeDb, 0.05);
        EXPECT_LT(settledChangeDb(deEss, tone(200)), -28.0);
    }

    DeEss off{{}};
    off.listenEnabled.store(true);
    // 144 samples are 3 ms at 48 kHz. The look-ahead delay stays in place while off, so the timing
    // does not shift when the effect is switched on.
    EXPECT_EQ(runThrough(off, noise(0.0, 0.1)), delayed(noise(0.0, 0.1), 144));

    // Blocks shorter than the look-ahead, and longer ones after them.
    DeEss offInShortBlocks{{}};
    const Signal first = noise(0.0, 0.05), second = noise(-6.0, 0.05);
    // Both signals go through the same instance, so the tail of the first must come out at the
    // start of the second, although the block size changes from 100 to 300.
    EXPECT_EQ(joined({runThrough(offInShortBlocks, first, 100), runThrough(offInShortBlocks, second, 300)}),
              delayed(joined({first, second}), 144));
}

TEST(DeEss, PassesNoNanWhileOnEvenIfItCameInWhileOff) {
    for (const bool wasOn : {true, false}) {
        DeEss deEss{{.on = wasOn}};
        // The single NaN is still inside the 144-sample delay when the effect is switched on, so
        // the active path meets it even if it came in while off.
        runThrough(deEss, Signal{std::numeric_limits<float>::quiet_NaN()});
        deEss.settings.on = true;
        EXPECT_TRUE(allFinite(runThrough(deEss, tone(9000))));
        // Finite output alone is not enough: the detector must also work again and reach the full
        // 10 dB.
        EXPECT_NEAR(settledChangeDb(deEss, tone(9000)), -10.0, 0.1);
    }
}

} // namespace
} // namespace tarnovela::test
