/*
 * Checks small building blocks of the signal path: sliding maxima, moving averages, the gain
 * smoother made of them, the true peak meter and the state variable filters. Where a fast form
 * exists, its output is compared with a direct calculation or with the sample-by-sample form,
 * mostly for exact equality. Runs of odd lengths are used so that state carried from one call to
 * the next is tested as well. The remaining tests compare with levels and limits known from the
 * arithmetic.
 */
#include "DSP/LookaheadSmoother.h"
#include "DSP/Svf.h"
#include "DSP/TruePeakMeter.h"
#include "support/Measurements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>

namespace tarnovela::test {
namespace {

// The window ends at the given index and is shorter near the start: with index 2 and a count of 7
// it holds three samples.
Samples lastInputs(const Signal& signal, int index, int count) {
    return Samples{signal}.first(index + 1).last(std::min(count, index + 1));
}

TEST(SlidingMax, AgreesWithASearchOfTheWindow) {
    Signal falling(200);
    // Filled from the back, so the values fall from 199 to 0. In a falling stretch the maximum is
    // the oldest sample in the window, so a sample dropped one step early or late shows at once.
    std::iota(falling.rbegin(), falling.rend(), 0.0f);
    const Signal input = joined({noise(0.0, 0.02), falling, Signal(100, 0.25f), silence(0.002)});

    for (const int window : {1, 2, 7, 64}) {
        dsp::SlidingMax maximum;
        maximum.prepare(window);
        maximum.setWindow(window);
        for (int i = 0; i < std::ssize(input); ++i)
            ASSERT_EQ(maximum.push(input[i]), std::ranges::max(lastInputs(input, i, window))) << window << " at " << i;
    }
}

TEST(RunSlidingMax, AgreesWithASearchOfTheWindowInRunsOfAnyLength) {
    Signal falling(200);
    std::iota(falling.rbegin(), falling.rend(), 0.0f);
    const Signal input = joined({noise(0.0, 0.02), falling, Signal(100, 0.25f), silence(0.002)});

    // Windows both shorter and longer than a run are covered: 7 samples within runs of 300, and
    // 553 samples spread over many runs.
    for (const int window : {1, 2, 7, 64, 65, 553}) {
        for (const int runLength : {1, 37, 64, 300}) {
            dsp::RunSlidingMax maximum;
            maximum.prepare(window);
            Signal held(input.size());
            const int length = static_cast<int>(input.size());
            // The last run is cut to what remains, so that neither buffer is overrun.
            for (int start = 0; start < length; start += runLength)
                maximum.push(&input[start], &held[start], std::min(runLength, length - start));
            for (int i = 0; i < std::ssize(input); ++i)
                ASSERT_EQ(held[i], std::ranges::max(lastInputs(input, i, window)))
                    << window << " in runs of " << runLength << " at " << i;
        }
    }
}

TEST(MovingAverage, StartsAtUnityAndKeepsItsPastThroughAChangeOfLength) {
    dsp::MovingAverage average;
    average.prepare(8);
    average.setLength(4);
    // The past starts as ones, so the first mean is (1 + 1 + 1 + 5) / 4 = 2 and the second (1 + 1
    // + 5 + 9) / 4 = 4.
    EXPECT_EQ(average.push(5.0f), 2.0f);
    EXPECT_EQ(average.push(9.0f), 4.0f);
    // The length is limited to the 8 that were prepared, and older samples come back into the
    // mean: five ones with 5, 9 and 5 make 24 / 8 = 3.
    average.setLength(100);
    EXPECT_EQ(average.push(5.0f), 3.0f);
}

TEST(MovingAverage, ShedsTheRoundingErrorOfAHugeSample) {
    dsp::MovingAverage average;
    average.prepare(4);
    average.setLength(4);
    // Beside 1e30 a float sum loses the 0.5 altogether, and subtracting the huge sample later does
    // not bring it back. The many pushes that follow leave time for the sum to be built afresh.
    float mean = average.push(1e30f);
    for (int i = 0; i < 16384; ++i) mean = average.push(0.5f);
    EXPECT_EQ(mean, 0.5f);
}

TEST(LookaheadSmoother, CompletesEvenTheBriefestRiseWithinItsLength) {
    dsp::LookaheadSmoother smoother;
    smoother.prepare(480);
    smoother.setLength(96);
    smoother.reset(-30.0f);

    Signal output;
    for (int i = 0; i < 250; ++i) {
        // Set again before each sample, and to an odd number, this must not disturb the smoothing:
        // the values below are those of two halves of 48 samples.
        smoother.setLength(97);
        output.push_back(smoother.process(i < 48 ? 0.0f : -30.0f));
    }
    // The held maximum stays at 0 dB up to sample 94, although the input does so only up to 47.
    // The first average arrives at sample 47 and the second, 47 samples later, at 94, for that one
    // sample. At 47 the output is about halfway, near -14.7 dB.
    EXPECT_NEAR(output[47], -15.0, 0.5);
    EXPECT_EQ(output[94], 0.0f);
    EXPECT_EQ(output.back(), -30.0f);
    // The second average moves by at most a 48th of the 30 dB range per sample.
    EXPECT_LT(largestStep(output), 30.1 / 48);

    // At a length of 1 nothing is smoothed, and the input comes straight out.
    smoother.setLength(1);
    EXPECT_EQ(smoother.process(-7.0f), -7.0f);
}

TEST(LookaheadSmoother, SmoothsARunAsAHeldMaximumAndTwoAveragesDoSampleBySample) {
    // Gains in decibels that step, ramp and wander, over more than one re-sum of the averages. The huge one leaves a
    // rounding error in the running sums that only the re-sum takes away, so that it shows when that comes.
    Signal wandering = noise(-6.0, 0.2);
    for (float& gainDb : wandering) gainDb = -10.0f + 10.0f * gainDb;
    Signal ramp(3000);
    for (int i = 0; i < std::ssize(ramp); ++i) ramp[i] = -30.0f + 0.01f * static_cast<float>(i);
    const Signal gainsDb =
        joined({Signal(5000, 0.0f), Signal(1, 1e30f), Signal(4000, -30.0f), ramp, wandering, Signal(3000, -12.5f)});

    constexpr int half = 48;
    for (const int runLength : {1, 37, 64}) {
        dsp::LookaheadSmoother smoother;
        smoother.prepare(480);
        smoother.setLength(2 * half);
        Signal smoothed(gainsDb.size());
        const int length = static_cast<int>(gainsDb.size());
        for (int start = 0; start < length; start += runLength)
            smoother.process(&gainsDb[start], &smoothed[start], std::min(runLength, length - start));

        dsp::SlidingMax hold;
        hold.prepare(480);
        hold.setWindow(half);
        // The smoother is not reset in this test, so the reference assumes 0 dB before the first
        // sample.
        hold.push(0.0f);
        std::array<dsp::MovingAverage, 2> boxes;
        for (auto& box : boxes) {
            box.prepare(480);
            box.setLength(half);
            // A moving average begins with a past of ones, which would mean 1 dB here, so it is
            // replaced by 0 dB.
            box.reset(0.0f);
        }
        // The order is part of the result: hold first, then the two averages, with the same float
        // rounding at each step.
        for (int i = 0; i < length; ++i)
            ASSERT_EQ(smoothed[i], boxes[1].push(boxes[0].push(hold.push(gainsDb[i])))) << runLength << " at " << i;
    }
}

TEST(TruePeakMeter, FindsThePeakBetweenTheSamplesWhereTheRateLeavesRoomForOne) {
    struct Case {
        double sampleRate, peakDb, toleranceDb;
    };
    for (const auto [sampleRate, expectedDb, toleranceDb] :
         {Case{48000, 0.0, 0.15}, Case{88200, 0.0, 0.25}, Case{176400, -3.01, 0.01}}) {
        dsp::TruePeakMeter meter;
        meter.mode = dsp::TruePeakMeter::modeFor(sampleRate);

        // At a quarter of the rate and this phase, every sample lies 3 dB below the peak.
        Signal tone, peaks(64, 0.0f);
        // The samples are sines of odd multiples of 45 degrees, thus plus or minus 0.7071, which
        // is -3.01 dB. The two lower rates must find the peak of 0 dB between them, while at
        // 176400 Hz the level of the samples is expected.
        for (int i = 0; i < 64; ++i) tone.push_back(static_cast<float>(std::sin(dsp::pi * (i / 2.0 + 0.25))));
        for (int start = 0; start < 64; start += 11)
            meter.raise(&tone[start], &peaks[start], std::min(11, 64 - start), 1, dsp::TruePeakMeter::Samples::ignored);
        // The first half is left out, since there the filter still sees the silence before the
        // tone.
        EXPECT_NEAR(peakDb(Samples{peaks}.last(32)), expectedDb, toleranceDb) << sampleRate;
    }
}

TEST(TruePeakMeter, FoldsItsFilterWithoutChangingTheEstimateBeyondRounding) {
    // The published interpolation filter, one phase to a row, worked out plainly in double precision.
    constexpr std::array<std::array<double, 12>, 4> taps{{
        {14, 90, -161, 272, -487, 1125, 7964, -838, 390, -218, 122, -68},
        {-239, 240, -424, 730, -1364, 3810, 6388, -1641, 832, -477, 271, -155},
        {-155, 271, -477, 832, -1641, 6388, 3810, -1364, 730, -424, 240, -239},
        {-68, 122, -218, 390, -838, 7964, 1125, -487, 272, -161, 90, 14},
    }};
    const Signal voice = speech(0.2);
    for (const auto& [mode, phaseStep] :
         {std::pair{dsp::TruePeakMeter::Mode::fourPhases, 1}, std::pair{dsp::TruePeakMeter::Mode::twoPhases, 2}}) {
        dsp::TruePeakMeter meter;
        meter.mode = mode;
        Signal peaks(voice.size(), 0.0f);
        for (std::size_t start = 0; start < voice.size(); start += 37)
            meter.raise(&voice[start], &peaks[start], static_cast<int>(std::min<std::size_t>(37, voice.size() - start)),
                        0, dsp::TruePeakMeter::Samples::ignored);

        Signal plain(voice.size(), 0.0f);
        // Starts at 11 because twelve taps need eleven earlier samples. rend() - 1 - i points at
        // sample i and runs back in time, so the first tap meets the newest sample. With a step of
        // 2, phases 0 and 2 are used.
        for (std::size_t i = 11; i < voice.size(); ++i)
            for (int phase = 0; phase < 4; phase += phaseStep)
                plain[i] = std::max(
                    plain[i], static_cast<float>(std::abs(std::inner_product(taps[phase].begin(), taps[phase].end(),
                                                                             voice.rend() - 1 - i, 0.0) /
                                                          8192.0)));
        EXPECT_LT(residualDb(Samples{peaks}.last(voice.size() - 11), Samples{plain}.last(voice.size() - 11)), -120.0);
    }
}

Signal bellResponse(double frequencyHz, double q) {
    dsp::Svf filter;
    filter.type = dsp::Svf::Type::bell;
    // Set before the frequency, whose upper limit is a fraction of the rate.
    filter.sampleRate = testRate;
    filter.setFrequencyQ(frequencyHz, q);
    // A bell without gain would be flat and hide a difference in frequency or Q.
    filter.setGainDb(12.0);

    Signal signal = impulse(0.01);
    for (float& sample : signal) sample = static_cast<float>(filter.tick(sample, 0));
    return signal;
}

TEST(Svf, KeepsFrequencyAndQWhereTheFilterIsStable) {
    // Equal impulse responses show where settings are limited: 0.49 of the rate at the top, 1 Hz
    // at the bottom, and a Q of 0.025.
    EXPECT_EQ(bellResponse(30000.0, 1.0), bellResponse(0.49 * testRate, 1.0));
    EXPECT_EQ(bellResponse(-5.0, 1.0), bellResponse(1.0, 1.0));
    EXPECT_EQ(bellResponse(1000.0, 0.0), bellResponse(1000.0, 0.025));
}

TEST(StereoSvf, RoundsAsTheFilterDoesChannelByChannel) {
    dsp::Svf alone;
    alone.type = dsp::Svf::Type::highShelf;
    alone.sampleRate = testRate;
    alone.setFrequencyQ(2500.0, 0.7);
    alone.setGainDb(4.5);
    // Copied before the first tick, so both filters start from the same state.
    dsp::Svf stored = alone;
    const Signal left = noise(-6.0, 0.01), right = sine(3000.0, -3.0, 0.01);
    for (std::size_t start = 0; start < left.size(); start += 100) {
        // Built anew from the stored filter for each 100 samples. Without storeStates at the end
        // of the block, the next one would resume from old states and part from the filter that
        // runs on.
        dsp::StereoSvf both{stored};
        for (std::size_t i = start; i < std::min(left.size(), start + 100); ++i) {
            const auto [l, r] = dsp::lanesOf(both.tick(dsp::Double2{left[i], right[i]}));
            ASSERT_EQ(l, alone.tick(left[i], 0)) << i;
            ASSERT_EQ(r, alone.tick(right[i], 1)) << i;
        }
        both.storeStates(stored);
    }
}

TEST(SimpleSvf, HasTheThreeResponsesOfASecondOrderFilter) {
    struct Case {
        double toneHz, lowDb, bandDb, highDb;
    };
    // A Q of 0.5 gives low and high a gain of 0.5 at the corner, -6.02 dB, while the band output
    // is scaled to 0 dB there. A tenth of the corner frequency gives about 0.2 / 1.01 in the band,
    // near -14.1 dB, and 0.01 / 1.01 in the high output, near -40.1 dB.
    for (const auto [toneHz, lowDb, bandDb, highDb] : {Case{100, -0.09, -14.08, -40.11}, Case{1000, -6.02, 0, -6.02}}) {
        dsp::SimpleSvf filter;
        filter.setFrequencyQ(1000.0, 0.5);
        Signal low, band, high;
        for (const float x : sine(toneHz, 0.0, 0.2)) {
            const auto outputs = filter.tick(x, 0);
            low.push_back(static_cast<float>(outputs.low));
            band.push_back(static_cast<float>(outputs.normalisedBand));
            high.push_back(static_cast<float>(outputs.high));
        }
        EXPECT_NEAR(toneDb(low, toneHz), lowDb, 0.02);
        EXPECT_NEAR(toneDb(band, toneHz), bandDb, 0.02);
        EXPECT_NEAR(toneDb(high, toneHz), highDb, 0.02);
    }
}

} // namespace
} // namespace tarnovela::test
