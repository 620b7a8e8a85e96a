/*
 * Checks the chorus, flanger and phaser, partly through a rig that plays signals into the engine
 * and partly on the building blocks alone. The fast versions of functions, clipper, all-pass chain
 * and LFO are held against plain ones to within rounding. The tests on the rig then look at
 * notches, delays, tails, tempo sync and switching. A rig keeps its sound and song position
 * between calls of play, and tests that change settings midway rely on that.
 */
#include "EffectRig.h"

namespace tarnovela::test {
namespace {

using namespace dsp;

constexpr std::array allTypes{ModType::chorus, ModType::flanger, ModType::phaser};

// Each call plays into a new rig, leaves out the first 0.2 s while the effect settles, and adds
// back the 20 dB by which the tone was lowered. The result is the gain at that frequency.
double gainDbAt(double toneHz, const ModSettings& settings) {
    return toneDb(between(ModRig{settings}.play(sine(toneHz, -20.0, 0.6)), 0.2, 0.6), toneHz) + 20.0;
}

/// The larger of the two lanes' distances.
double largestGap(Double2 a, Double2 b) {
    const auto [left, right] = lanesOf(xsimd::abs(a - b));
    return std::max(left, right);
}

// Both ends are included, so the count must be at least 2: with 1 the division would be zero by
// zero.
std::vector<double> evenlyBetween(double from, double to, int count) {
    std::vector<double> values(count);
    for (int i = 0; i < count; ++i) values[i] = from + (to - from) * i / (count - 1);
    return values;
}

TEST(Mod, QuickFunctionsKeepToTheLibrarys) {
    // The value under test goes into the second lane and is read back from there, with a different
    // one in the first. A function that mixed up its lanes would fail.
    const auto lane = [](Double2 x) { return lanesOf(x)[1]; };
    const auto relativeGap = [](double quick, double plain) { return std::abs(quick / plain - 1.0); };

    double tanGap = 0.0;
    // The angle is π times frequency over sample rate, from 20 Hz at 192 kHz up to 0.45 of the
    // rate, short of the pole of the tangent at one half.
    for (const double angle : evenlyBetween(pi * 20.0 / 192000.0, 0.45 * pi, 5001))
        tanGap = std::max(tanGap, relativeGap(lane(tanOfAngle({0.0, angle})), std::tan(angle)));
    EXPECT_LT(tanGap, 1e-15);

    double exp2Gap = 0.0;
    for (const double octaves : evenlyBetween(-3.0, 3.0, 5001))
        exp2Gap = std::max(exp2Gap, relativeGap(lane(exp2OfSweep({0.0, octaves})), std::exp2(octaves)));
    EXPECT_LT(exp2Gap, 2e-15);
}

TEST(Mod, QuickLoopsKeepToThePlainOnes) {
    const Signal input = noise(0.0, 0.5);

    // The clipper of the feedback, here driven hard.
    QuickAdaaTanhPair quick;
    AdaaTanhPair plain;
    double clipperGap = 0.0;
    for (const float x : input) {
        // The two lanes get different drive and opposite signs, so that neither can stand in for
        // the other.
        const Double2 driven{3.0 * x, -2.0 * x};
        clipperGap = std::max(clipperGap, largestGap(quick.process(driven), plain.process(driven)));
    }
    EXPECT_LT(clipperGap, 1e-12);

    // The phaser's all-pass sections, swept fast from 40 Hz to 16 kHz and back.
    AllPassChain chain;
    std::array<BasicSvfSection<Double2, Double2>, AllPassChain::sectionCount> sections;
    double chainGap = 0.0;
    for (std::size_t i = 0; i < input.size(); ++i) {
        const double sweep = 0.5 - 0.5 * std::cos(twoPi * 3.0 * static_cast<double>(i) / testRate);
        // The first lane runs from 40 Hz up to 16 kHz three times a second, and the second lies
        // half as high again. Both loops get the same design at each sample, so a gap can come
        // only from the filtering.
        const auto design = designSvf(Double2{40.0, 60.0} * std::pow(400.0, sweep), 0.6, testRate);
        const auto inputs = chain.process(static_cast<double>(input[i]), {design.g, design.R});
        Double2 plainInput = static_cast<double>(input[i]);
        for (std::size_t k = 0; k < sections.size(); ++k) {
            sections[k].coefficients = design;
            plainInput = sections[k].allPass(plainInput);
            // The chain returns the input of each section, so entry k + 1 is the output of section
            // k. Checking them all shows in which section a difference begins.
            chainGap = std::max(chainGap, largestGap(inputs[k + 1], plainInput));
        }
    }
    EXPECT_LT(chainGap, 1e-12);
}

TEST(Mod, TurnedLfoStaysOnItsShapeForMinutes) {
    for (const LfoShape shape : {LfoShape::sine, LfoShape::triangle, LfoShape::optical}) {
        ModLfo lfo;
        lfo.prepare(testRate);
        lfo.shape.snapTo(shape);
        // The turn lives as long as the whole run, so that any error it gathers from sample to
        // sample would add up and show.
        PhaseTurn turn;
        const Double2 offsets{0.0, 0.375};
        double gap = 0.0;
        for (int i = 0; i < samplesIn(90.0); ++i) {
            // Both values must be read at the same phase, before the LFO advances.
            const Double2 plain = lfo.valueAt(lfo.phase() + offsets);
            gap = std::max(gap, largestGap(lfo.valueAhead(offsets, turn), plain));
            // A rate near standstill for 45 s and a fast one for another 45 cover slow drift as
            // well as large turns per sample.
            lfo.advance(i < samplesIn(45.0) ? 0.013 : 17.3, i);
        }
        EXPECT_LT(gap, 1e-12) << static_cast<int>(shape);
    }
}

TEST(Mod, ComesInWithTheLastMomentsInItsRingsAtAnyBlockSize) {
    const Signal voice = speech(1.0);
    const auto offThenOn = [&](ModType type, int blockSize) {
        ModRig rig{{.on = false, .type = type, .mix = 1.0f, .feedback = 0.5f}};
        const Signal before = rig.play(Signal{voice.begin(), voice.begin() + samplesIn(0.6)}, blockSize);
        rig.settings.on = true;
        return joined({before, rig.play(Signal{voice.begin() + samplesIn(0.6), voice.end()}, blockSize)});
    };
    for (const ModType type : allTypes) {
        // Blocks of a single sample are the reference for the larger ones.
        const Signal expected = offThenOn(type, 1);
        // The effect has to differ audibly from the plain voice. If it never came in, all block
        // sizes would agree for nothing.
        EXPECT_GT(residualDb(expected, voice), -30.0);
        for (const int blockSize : {37, 8192}) EXPECT_TRUE(offThenOn(type, blockSize) == expected) << blockSize;
    }

    // A click heard while off comes back from the chorus's first voice soon after it is switched on.
    ModRig rig{{.on = false, .depth = 0.0f, .mix = 1.0f, .lowCutHz = 20.0f}};
    Signal click = silence(0.6);
    // The click comes 5 ms before the switch. The first voice lies 10.5 ms behind, so its echo is
    // due 5.5 ms after it, which works only if the delay line was filled while the effect was off.
    click[samplesIn(0.595)] = 1.0f;
    rig.play(click, 8192);
    rig.settings.on = true;
    const Signal after = rig.play(silence(0.1), 8192);
    EXPECT_GT(std::abs(after[samplesIn(0.0055)]), 0.1);
}

TEST(Mod, NotchesLieWhereManualPutsThem) {
    const ModSettings still{.on = true, .depth = 0.0f, .mix = 0.5f, .lowCutHz = 20.0f};

    // At half mix a notch leaves 1 − sin 45° of the tone, and halfway between notches all of it is left.
    constexpr double notchDb = -10.67;
    const auto flanger = with(still, [](auto& s) { s.type = ModType::flanger, s.manual = 0.0f; });
    // Both values fit a delay of 0.5 ms: it holds one and a half cycles of 3 kHz, which cancel the
    // direct sound, and one whole cycle of 2 kHz, which adds to it.
    EXPECT_NEAR(gainDbAt(3000.0, flanger), notchDb, 0.1);
    EXPECT_NEAR(gainDbAt(2000.0, flanger), 0.0, 0.1);

    const auto phaser = with(still, [](auto& s) { s.type = ModType::phaser, s.manual = 1.0f, s.notches = 1; });
    EXPECT_NEAR(gainDbAt(6000.0, phaser), notchDb, 0.1);
    // With a second notch, 6 kHz lies between the two and passes whole.
    EXPECT_NEAR(gainDbAt(6000.0, with(phaser, [](auto& s) { s.notches = 2; })), 0.0, 0.1);
}

TEST(Mod, ChorusVoicesComeAtTheirDelays) {
    const Signal response = ModRig({.on = true, .depth = 0.0f, .mix = 1.0f, .lowCutHz = 20.0f}).play(impulse(0.1));
    // At full mix no direct sound is left, so the response starts with nothing and shows the two
    // voices alone, each at 1/√2.
    EXPECT_NEAR(response[0], 0.0, 0.01);
    for (const double seconds : {0.0105, 0.0125}) EXPECT_NEAR(response[samplesIn(seconds)], 0.707, 0.01);
}

TEST(Mod, LeavesTheBassBelowTheLowCutAlone) {
    const Signal bass = sine(60.0, -12.0, 1.0);
    for (const ModType type : allTypes) {
        const Signal output = ModRig({.on = true, .type = type, .mix = 1.0f, .lowCutHz = 600.0f}).play(bass);
        EXPECT_LT(residualDb(between(output, 0.2, 1.0), between(bass, 0.2, 1.0)), -70.0);
    }
}

TEST(Mod, FullFeedbackStaysBoundedForAMinuteAndThenDies) {
    for (const ModType type : allTypes) {
        for (const float feedback : {-0.9f, 0.9f}) {
            ModRig rig{{.on = true, .type = type, .rateHz = 10.0f, .depth = 1.0f, .mix = 1.0f, .feedback = feedback}};
            const Audio output = rig.play(toAudio(joined({noise(0.0, 60.0), silence(3.0)}), 1));
            EXPECT_TRUE(allFinite(output));
            EXPECT_LT(peakDb(channelOf(output)), 12.0);
            // The reported tail must be shorter than the 3 s of silence, or nothing is left to
            // measure. The slowest phaser, with its 5 s, would not fit here.
            const double end = 60.0 + ModEngine::tailSeconds(rig.settings, testRate);
            EXPECT_LT(peakDb(between(channelOf(output), end, 63.0)), -55.0);
        }
    }
}

TEST(Mod, SyncedLfoHoldsTheBeat) {
    ModRig rig{{.on = true, .sync = true, .division = 5}};
    const auto errorAfter = [&rig](double seconds) {
        rig.play(silence(seconds));
        const double beats = static_cast<double>(rig.song.samplePosition) / testRate * rig.song.bpm / 60.0;
        // The remainder lies between −0.5 and 0.5 of a cycle, so a phase that has just wrapped
        // does not look like a large error. With this division one cycle is one beat.
        return std::remainder(rig.engine.lfoPhase.load() - beats, 1.0);
    };
    EXPECT_NEAR(errorAfter(10.1), 0.0, 1e-4);

    rig.song.samplePosition = -samplesIn(1.37);
    EXPECT_NEAR(errorAfter(0.05), 0.0, 1e-4) << "after a jump into a count-in";

    // At two beats a second, 0.02 s is 0.04 of a cycle, and the LFO lags by that much at first.
    // The long jump above is followed at once instead.
    rig.song.samplePosition += samplesIn(0.02);
    EXPECT_NEAR(errorAfter(0.05), -0.04, 0.005) << "a small slip is not jumped over";
    EXPECT_NEAR(errorAfter(6.0), 0.0, 1e-3) << "but caught up with";

    rig.song.playing = false;
    const double stoppedAt = rig.engine.lfoPhase.load();
    // The song position moves while the transport stands still, and the LFO must not follow it. In
    // 0.125 s at 2 Hz it goes on by a quarter of a cycle.
    rig.song.samplePosition = 0;
    rig.play(silence(0.125));
    EXPECT_NEAR(frac(rig.engine.lfoPhase.load() - stoppedAt), 0.25, 1e-4) << "running free at the tempo";
}

TEST(Mod, ChangesOfStructureDoNotClick) {
    const ModSettings chorus{.on = true, .mix = 0.7f, .feedback = 0.3f};
    for (const ModType from : allTypes) {
        const auto before = with(chorus, [from](auto& s) { s.type = from; });
        for (const ModType to : allTypes) {
            const auto after = with(before, [to](auto& s) { s.type = to; });
            if (to != from) {
                // Each change gets a new rig, so that no fade from an earlier one is left over.
                EXPECT_LT(ModRig{before}.kinkOnChangeTo(after), 10.0);
            }
        }
        const auto revoiced =
            with(before, [](auto& s) { s.ensemble = true, s.shape = LfoShape::optical, s.notches = 6; });
        EXPECT_LT(ModRig{before}.kinkOnChangeTo(revoiced), 10.0);
    }
}

TEST(Mod, WildSettingsAreTamed) {
    const float nan = std::nanf("");
    for (const ModType type : allTypes) {
        // The values are given by position, so a field added to the settings in the middle would
        // shift them all. The floats are NaN except for one that is 7, and the whole numbers are
        // 99.
        ModRig rig{{true, type, nan, true, 99, nan, 7.0f, nan, nan, nan, nan, nan, LfoShape::sine, false, 99}};
        EXPECT_TRUE(allFinite(rig.play(speech(0.3))));
    }
}

TEST(Mod, ReportsItsTail) {
    EXPECT_EQ(ModEngine::tailSeconds({}, testRate), 0.0);
    EXPECT_NEAR(ModEngine::tailSeconds({.on = true}, testRate), 0.083, 1e-6);
    const ModSettings slowest{
        .on = true, .type = ModType::phaser, .depth = 1.0f, .feedback = 0.9f, .manual = 0.0f, .notches = 6};
    // The comparison is exact because this tail comes out at a round 5 s, unlike the computed one
    // above.
    EXPECT_EQ(ModEngine::tailSeconds(slowest, testRate), 5.0);
}

} // namespace
} // namespace tarnovela::test
