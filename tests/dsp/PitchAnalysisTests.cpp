#include "DSP/Tune/NoteChoice.h"
#include "DSP/Tune/PeriodGuards.h"
#include "DSP/Tune/YinDetector.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace tarnovela::test {
namespace {

TEST(YinDetector, SettlesOctaveDoubtsWithThePreviousPeriod) {
    struct Case {
        const char* name;
        double longPeriodDb, noiseDb; ///< Beside a full-scale tone with a period of 100 samples.
        float previousPeriod, expected;
    };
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

TEST(NoteChoice, KeepsTheCurrentNoteUntilAnotherIsClearlyNearer) {
    constexpr dsp::PitchClassMask cAndG = 0x81;
    EXPECT_EQ(dsp::nearestAllowedNote(60.5f, dsp::allPitchClasses), 60);
    EXPECT_EQ(dsp::stickyAllowedNote(60.54f, dsp::allPitchClasses, 60, 0.1f), 60);
    EXPECT_EQ(dsp::stickyAllowedNote(60.56f, dsp::allPitchClasses, 60, 0.1f), 61);
    EXPECT_EQ(dsp::stickyAllowedNote(60.51f, 0xFFE, 60, 0.1f), 61) << "the current note is no longer allowed";
    EXPECT_EQ(dsp::stickyAllowedNote(63.52f, cAndG, 60, 0.1f), 67) << "too far away to stick";

    dsp::HeldNotes held;
    held.add(60);
    held.add(67);
    EXPECT_EQ(dsp::nearestHeldNote(63.52f, held, 60, 0.1f), 60);
    EXPECT_EQ(dsp::nearestHeldNote(63.56f, held, 60, 0.1f), 67);
    EXPECT_EQ(dsp::nearestHeldNote(63.0f, held, 63, 0.1f), 60) << "the current note was released";
}

TEST(OutlierFilter, RemovesOneStrayPeriodAndFollowsALastingChange) {
    for (const auto filter : {&dsp::OutlierFilter::medianOfThree, &dsp::OutlierFilter::holdLeapOnce}) {
        dsp::OutlierFilter state;
        Signal periods{100, 100, 200, 100, 100, 50, 50, 50};
        for (float& period : periods) period = (state.*filter)(period);
        EXPECT_EQ(periods, (Signal{100, 100, 100, 100, 100, 100, 50, 50}));
    }
}

TEST(OctaveJumpGuard, DoubtsOnlyARoughJumpWithinAPhraseAndOnlyForFiftyMilliseconds) {
    const auto doubtedHops = [](float period, float aperiodicity, bool legato) {
        dsp::OctaveJumpGuard guard;
        guard.isSuspect({100, 0, 0, 0.0025f, false});
        int hops = 0;
        for (float last = 100; hops < 100 && guard.isSuspect({period, last, aperiodicity, 0.0025f, legato}); ++hops)
            last = period;
        return hops;
    };
    EXPECT_EQ(doubtedHops(200, 0.1f, true), 20);
    EXPECT_EQ(doubtedHops(200, 0.05f, true), 0);
    EXPECT_EQ(doubtedHops(200, 0.1f, false), 0);
    EXPECT_EQ(doubtedHops(130, 0.1f, true), 0);
}

} // namespace
} // namespace tarnovela::test
