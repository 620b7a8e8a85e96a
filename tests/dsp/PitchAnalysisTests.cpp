/*
 * Checks the parts of pitch tracking one by one: the period search, its refinement at the full
 * rate, the input rings, the choice of note, the filters for stray periods and the history of
 * findings. Several tests work out a slow, plain reference from the same input and ask for exact
 * equality, so the order and precision of the arithmetic in those references matter. The others
 * feed short hand-made sequences whose answers can be worked out on paper. Each test makes its own
 * objects, so none depends on another.
 */
#include "DSP/PeakFit.h"
#include "DSP/Tune/NoteChoice.h"
#include "DSP/Tune/PeriodGuards.h"
#include "DSP/Tune/PitchHistory.h"
#include "DSP/Tune/TuneInput.h"
#include "DSP/Tune/YinDetector.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace tarnovela::test {
namespace {

// A lag of 100 shifts the added tone of period 200 by half its cycle and so inverts it, whereas
// both tones repeat exactly at a lag of 200. The answer therefore turns on how strong the long
// tone is and, in a close case, on the period found before: the same -24 dB gives 100 without a
// past and 200 when the past was 200.
TEST(YinDetector, SettlesOctaveDoubtsWithThePreviousPeriod) {
    struct Case {
        const char* name;
        double longPeriodDb, noiseDb; ///< Beside a full-scale tone with a period of 100 samples.
        float previousPeriod, expected;
    };
    // -200 dB is an amplitude of 1e-10, far below the rounding of a full-scale float, so it stands
    // for an absent part. A previous period of 0 stands for no past.
    const Case cases[] = {
        {"a clean tone", -200, -200, 0, 100},
        {"a faint subharmonic", -24, -200, 0, 100},
        {"a faint subharmonic that was the pitch just now", -24, -200, 200, 200},
        {"a strong second harmonic", -14, -200, 0, 200},
        {"a noisy tone that repeats a little better after two periods", -18, -4.5, 0, 100},
    };
    dsp::YinDetector detector;
    detector.prepare(400, 300);
    for (const auto& [name, longPeriodDb, noiseDb, previousPeriod, expected] : cases) {
        Signal input = sine(testRate / 100, 0, 0.1);
        for (const Signal& other : {sine(testRate / 200, longPeriodDb, 0.1), noise(noiseDb, 0.1)})
            std::ranges::transform(input, other, input.begin(), std::plus{});
        EXPECT_NEAR(detector.search(input.data(), 0, 40, 280, 0.15f, previousPeriod).period, expected, 3.0) << name;
    }
}

/// The refinement written plainly: each lag's sum on its own.
float plainRefinement(const float* x, int length, int n, float lag, int radius) {
    const int centre = dsp::roundToInt(lag);
    // The margins leave room for the neighbours of the best lag, which are read too. With a length
    // of 1495 and n of 740, hi is at most 753; its neighbour 754 reaches 739 + 754 = 1493 samples
    // back from index 1494, to index 1.
    const int lo = std::max(2, centre - radius), hi = std::min(length - n - 2, centre + radius);
    const auto differenceAt = [newest = x + length - 1, n](int k) {
        double sum = 0.0;
        for (int j = 0; j < n; ++j) {
            // Widened before the subtraction, so that the small difference of two close samples is
            // not rounded to a float.
            const double difference = static_cast<double>(newest[-j]) - newest[-j - k];
            sum += difference * difference;
        }
        return sum;
    };
    // The sums at the lowest lag and on both sides of it place the dip between whole lags.
    const int best = dsp::indexOfLowest(lo, hi, differenceAt);
    const double offset = dsp::parabolicDipOffset(differenceAt(best - 1), differenceAt(best), differenceAt(best + 1));
    return static_cast<float>(best + offset);
}

TEST(FullRateRefiner, FindsExactlyWhatASearchOfOneLagAtATimeFinds) {
    struct Case {
        int end, n;
        float lag;
        int radius;
    };
    // Short and long periods, the widest radius, and a search that meets the end of the block.
    constexpr int length = 1495;
    const Signal voice = speech(0.5);
    dsp::FullRateRefiner refiner;
    refiner.prepare(length);
    // In the last case lags 746 to 754 are asked for, and the limit of length - n - 2 cuts them
    // off at 753.
    for (const auto [end, n, lag, radius] : {Case{3000, 740, 96.4f, 4}, Case{9000, 740, 213.0f, 6},
                                             Case{15000, 300, 401.7f, 12}, Case{20000, 740, 750.2f, 4}}) {
        // The block ends with voice[end - 1], so end must not be smaller than length: the first
        // case starts at 3000 - 1495 = 1505.
        const float* x = voice.data() + end - length;
        EXPECT_EQ(refiner.refine(x, length, n, lag, radius), plainRefinement(x, length, n, lag, radius)) << lag;
    }
}

TEST(TuneInput, KeepsTheMeansThatTheAnalysisWouldWorkOut) {
    const Signal voice = speech(0.25);
    for (const int decimation : {2, 3, 8}) {
        dsp::TuneInput input;
        input.prepare(testRate, 4096, decimation);
        // Long enough for the rings to wrap.
        const auto taken = static_cast<std::ptrdiff_t>(voice.size() - voice.size() % decimation);
        // A whole number of groups goes in, so the newest mean ends at the newest sample and the
        // two copies below cover the same stretch.
        for (std::ptrdiff_t i = 0; i < taken; ++i) input.push(std::span{&voice[i], 1});

        Signal fullRate(300 * decimation), means(300), plain;
        input.copyLatest(fullRate);
        input.copyLatestMeans(means);
        for (std::size_t group = 0; group < means.size(); ++group) {
            // Added as floats and in time order, because the comparison is exact and another order
            // could round differently.
            float sum = 0.0f;
            for (int i = 0; i < decimation; ++i) sum += fullRate[group * decimation + i];
            plain.push_back(sum / static_cast<float>(decimation));
        }
        EXPECT_EQ(means, plain) << decimation;
    }
}

TEST(TuneInput, ReadsBothChannelsAtTwoPositionsAsEachReadAlone) {
    constexpr int ringLength = 4096;
    const Signal left = speech(0.25), right = noise(-6, 0.25);
    dsp::TuneInput input;
    input.prepare(testRate, ringLength, 2);
    for (std::size_t i = 0; i < left.size(); ++i) input.push(std::array{left[i], right[i]});

    // Across the wrap of the ring, up to and beyond the newest readable sample, and on whole positions.
    const auto wrap = static_cast<double>(input.sampleCounter / ringLength * ringLength);
    const auto newest = static_cast<double>(input.sampleCounter);
    // wrap is the latest multiple of the ring length: 12000 samples in a ring of 4096 give 8192.
    // The first pair thus reads on both sides of the place where the ring starts again.
    for (const auto& [first, second] :
         {std::pair{wrap - 2.7, wrap + 0.3}, std::pair{wrap - 1.0, wrap - 0.5}, std::pair{newest - 3.4, newest + 5.0},
          std::pair{1000.0, 1000.6}, std::pair{newest - 80.25, newest - 3.0}}) {
        const auto lanes = dsp::lanesOf(input.readBoth(first, second));
        // The lanes hold left and right at the first position, then left and right at the second.
        // The test asks that the two ways of reading agree, not what the values are.
        EXPECT_EQ(lanes, (std::array{input.read(0, first), input.read(1, first), input.read(0, second),
                                     input.read(1, second)}))
            << first << ", " << second;
    }
}

TEST(TuneInput, TakesARunOfFramesAsItTakesThemOneByOne) {
    const Signal left = speech(0.25), right = noise(-6, 0.25, testRate, 7);
    for (const int channels : {1, 2}) {
        dsp::TuneInput oneByOne, inRuns;
        for (dsp::TuneInput* input : {&oneByOne, &inRuns}) input->prepare(testRate, 4096, 3);
        Audio audio = toAudio(left, right);
        // The audio has two channels, but in the mono round the block shows just the first of
        // them.
        const dsp::Block block{audio.getArrayOfWritePointers(), channels, audio.getNumSamples()};
        for (int i = 0; i < block.numSamples; ++i) {
            const dsp::Frame frame = block.frame(i);
            oneByOne.push(std::span{frame}.first(channels));
        }
        // 1000 is not a multiple of the decimation of 3, so runs begin at different places within
        // a group: 333 groups take 999 samples, and the second run starts one sample into the next
        // group. A group left unfinished by one run must be completed by the following one.
        for (int start = 0; start < block.numSamples; start += 1000)
            inRuns.push(block, start, std::min(start + 1000, block.numSamples));

        // Collects four views of the newest 3000 samples, which 1000 means of three samples cover
        // as well. Channel channels - 1 is the last one, so the stereo round looks at the right
        // channel.
        const auto latest = [channels](const dsp::TuneInput& input) {
            Signal analysed(3000), lowPassed(3000), means(1000), delayed(3000);
            input.copyLatest(analysed);
            input.lowpassRing.copyTo(lowPassed, input.sampleCounter - 3000);
            input.copyLatestMeans(means);
            input.copyDelayed(channels - 1, input.sampleCounter - 3000, delayed);
            return std::array{analysed, lowPassed, means, delayed};
        };
        EXPECT_EQ(latest(inRuns), latest(oneByOne)) << channels << " channels";
    }
}

TEST(TuneInput, CopiesTheDelayedInputWithSilenceBeforeTheReset) {
    dsp::TuneInput input;
    input.prepare(testRate, 64, 1);
    for (const float x : {1.0f, 2.0f, 3.0f}) input.push(std::span{&x, 1});
    Signal copied(5);
    // Positions count from 0 at the first sample pushed, so five samples from -2 onwards cover -2
    // to 2.
    input.copyDelayed(0, -2, copied);
    EXPECT_EQ(copied, (Signal{0, 0, 1, 2, 3}));
    EXPECT_EQ(input.delayed(0, 1), 2.0f);
}

TEST(NoteChoice, KeepsTheCurrentNoteUntilAnotherIsClearlyNearer) {
    // Bit n allows the notes whose number leaves n when divided by 12: bit 0 covers 60 and bit 7
    // covers 67.
    constexpr dsp::PitchClassMask cAndG = 0x81;
    EXPECT_EQ(dsp::nearestAllowedNote(60.5f, dsp::allPitchClasses), 60);
    // The margin of 0.1 applies to the difference of the two distances. At 60.54 they are 0.54 and
    // 0.46, which is 0.08 apart, so 60 stays; at 60.56 they are 0.56 and 0.44, which is 0.12
    // apart, so 61 wins.
    EXPECT_EQ(dsp::stickyAllowedNote(60.54f, dsp::allPitchClasses, 60, 0.1f), 60);
    EXPECT_EQ(dsp::stickyAllowedNote(60.56f, dsp::allPitchClasses, 60, 0.1f), 61);
    EXPECT_EQ(dsp::stickyAllowedNote(60.51f, 0xFFE, 60, 0.1f), 61) << "the current note is no longer allowed";
    EXPECT_EQ(dsp::stickyAllowedNote(63.52f, cAndG, 60, 0.1f), 67) << "too far away to stick";

    dsp::HeldNotes held;
    held.add(60);
    held.add(67);
    // A held note sticks at a distance where an allowed one has let go: 3.52 against 3.48 is
    // within the margin, and 60 stays.
    EXPECT_EQ(dsp::nearestHeldNote(63.52f, held, 60, 0.1f), 60);
    EXPECT_EQ(dsp::nearestHeldNote(63.56f, held, 60, 0.1f), 67);
    EXPECT_EQ(dsp::nearestHeldNote(63.0f, held, 63, 0.1f), 60) << "the current note was released";
}

TEST(OutlierFilter, RemovesOneStrayPeriodAndFollowsALastingChange) {
    for (const auto filter : {&dsp::OutlierFilter::medianOfThree, &dsp::OutlierFilter::holdLeapOnce}) {
        dsp::OutlierFilter state;
        Signal periods{100, 100, 200, 100, 100, 50, 50, 50};
        // Both filters answer the first 50 with 100 and believe the second, so a real change
        // arrives one finding late. For the median, {100, 100, 50} gives 100 and {100, 50, 50}
        // gives 50.
        for (float& period : periods) period = (state.*filter)(period);
        EXPECT_EQ(periods, (Signal{100, 100, 100, 100, 100, 100, 50, 50}));
    }
}

TEST(OctaveJumpGuard, DoubtsOnlyARoughJumpWithinAPhraseAndOnlyForFiftyMilliseconds) {
    const auto doubtedHops = [](float period, float aperiodicity, bool legato) {
        dsp::OctaveJumpGuard guard;
        // Gives the guard a steady period of 100 to leap from.
        guard.isSuspect({100, 0, 0, 0.0025f, false});
        int hops = 0;
        // After the first doubted hop the last period equals the new one, so the guard must
        // remember the jump by itself. Twenty hops of 0.0025 s make the 50 ms; the limit of 100
        // ends the loop should the doubt never end.
        for (float last = 100; hops < 100 && guard.isSuspect({period, last, aperiodicity, 0.0025f, legato}); ++hops)
            last = period;
        return hops;
    };
    EXPECT_EQ(doubtedHops(200, 0.1f, true), 20);
    EXPECT_EQ(doubtedHops(200, 0.05f, true), 0);
    EXPECT_EQ(doubtedHops(200, 0.1f, false), 0);
    EXPECT_EQ(doubtedHops(130, 0.1f, true), 0);
}

TEST(PitchHistory, InterpolatesBetweenFindingsAndGuessesOnlyALittleAhead) {
    dsp::PitchHistory history;
    EXPECT_EQ(history.frameAtTime(5).correction, 0.0f);
    EXPECT_EQ(history.extrapolatedCorrection(5), 0.0f);

    // append returns the time under which the finding was stored. A time of 150 after 200 is moved
    // to 201, just behind its predecessor.
    EXPECT_EQ(history.append({100, 0, 0, false}), 100);
    EXPECT_EQ(history.append({200, 90, 0.4f, true}), 200);
    EXPECT_EQ(history.append({150, 110, 0.8f, true}), 201) << "times must rise";
    EXPECT_EQ(history.append({300, 100, 1.0f, true}), 300);

    struct Case {
        double time;
        float period, correction;
        bool voiced;
    };
    // At 140 the correction is 0.4 of the way from 0 to 0.4, but the period is 90 and not a blend
    // with the unvoiced 0, and the voicing is that of the nearer finding. At 250.5, halfway from
    // 201 to 300, the period is (110 + 100) / 2 = 105. Before the first finding the answer is
    // empty, and after the last it stays as it was.
    for (const auto [time, period, correction, voiced] :
         {Case{50, 0, 0, false}, Case{140, 90, 0.16f, false}, Case{160, 90, 0.24f, true}, Case{200.5, 100, 0.6f, true},
          Case{250.5, 105, 0.9f, true}, Case{400, 100, 1.0f, true}}) {
        const dsp::PitchPoint point = history.frameAtTime(time);
        EXPECT_NEAR(point.period, period, 1e-4) << time;
        EXPECT_NEAR(point.correction, correction, 1e-6) << time;
        EXPECT_EQ(point.voiced, voiced) << time;
    }

    // The slope comes from the last two findings: 0.2 semitone over 99 samples, carried on for 50
    // more.
    EXPECT_NEAR(history.extrapolatedCorrection(350), 1.0 + 0.2 / 99 * 50, 1e-6);
    EXPECT_NEAR(history.extrapolatedCorrection(1e6), 1.3, 1e-6) << "at most 0.3 semitone beyond the last finding";
    history.append({400, 0, 1.0f, false});
    EXPECT_EQ(history.extrapolatedCorrection(500), 1.0f) << "no guess after the voice has stopped";

    // Readers keep what they looked up until the history says it has changed.
    const std::uint64_t before = history.changes();
    history.append({500, 100, 0.5f, true});
    EXPECT_NE(history.changes(), before);
    const std::uint64_t appended = history.changes();
    history.clear();
    EXPECT_NE(history.changes(), appended);
    EXPECT_EQ(history.extrapolatedCorrection(600), 0.0f);
}

} // namespace
} // namespace tarnovela::test
