/*
 * Checks what every effect engine promises, whatever its sound: the same output at any block size,
 * recovery from bad samples, bounded output, separate channels, and bits left alone when off.
 * Where possible one check runs over a list of presets through forEachEffect, which hands it a
 * factory and not a rig. Rigs keep their state between calls to play, so comparisons start from
 * new ones, while the fade test plays on with the same one.
 */
#include "EffectRig.h"

#include <limits>

namespace tarnovela::test {
namespace {

using namespace dsp;

/// Calls `check(makeRig)` for every way in which the three engines make sound.
template <typename Check> void forEachEffect(Check&& check) {
    // Nothing in the arguments tells which Rig is meant, so the callers below name it through
    // operator().
    const auto run = [&check]<typename Rig>(const char* name, const decltype(Rig::settings)& settings) {
        SCOPED_TRACE(name);
        // Each call builds a rig at rest, with no echo or tail from an earlier pass. The trace
        // names the preset in any failure.
        check([&settings](double sampleRate = testRate) { return Rig{settings, sampleRate}; });
    };
    const auto mod = [&run](const char* name, const ModSettings& s) { run.template operator()<ModRig>(name, s); };
    const auto space = [&run](const char* name, const SpaceSettings& s) { run.template operator()<SpaceRig>(name, s); };

    run.template operator()<DoubleRig>("doubler", {.on = true, .amount = 1.0f});
    mod("chorus", {.on = true, .feedback = 0.5f});
    mod("flanger", {.on = true, .type = ModType::flanger, .feedback = -0.7f, .tone = 0.5f});
    mod("phaser", {.on = true, .type = ModType::phaser, .feedback = 0.7f, .manual = 1.0f, .lowCutHz = 1000.0f});
    space("delay and spring", {.delayMix = 0.5f, .ducking = 0.5f, .drip = 1.0f});
    space("darkest spring", {.delayOn = false, .reverbMix = 1.0f, .damping = 1.0f, .shape = -5.0f, .scatter = 1.2f});
    space("reverse and plate",
          {.delayMix = 0.5f, .mode = DelayMode::reverse, .sync = false, .reverbMode = ReverbMode::plate});
}

TEST(Effects, SoundTheSameAtAnyBlockSize) {
    const Signal voice = speech(1.5);
    forEachEffect([&](auto makeRig) {
        // The rig prepares its engine for 512 samples, so blocks of 8192 also try more than was
        // announced.
        const Signal expected = makeRig().play(voice, 8192);
        // Guards against an empty success: an effect that passed the voice through would match
        // itself at every block size.
        EXPECT_GT(residualDb(expected, voice), -20.0);
        for (const int blockSize : {1, 37}) EXPECT_TRUE(makeRig().play(voice, blockSize) == expected) << blockSize;
    });
}

TEST(Effects, RecoverFromANonFiniteSample) {
    const Signal voice = speech(4.0);
    forEachEffect([&](auto makeRig) {
        const Signal expected = makeRig().play(voice);
        for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
            Signal spoilt = voice;
            spoilt[100] = bad;
            const Signal output = makeRig().play(spoilt);
            // The bad sample itself may come out as it is, but everything from the next one on
            // must be finite.
            EXPECT_TRUE(allFinite(Samples{output}.subspan(101)));
            // By the fourth second whatever was reset has had almost three seconds to build up
            // again, so the output should be near that of the unspoilt voice.
            EXPECT_LT(residualDb(between(output, 3.0, 4.0), between(expected, 3.0, 4.0)), -40.0);
        }
    });
}

TEST(Effects, StayBoundedInMonoAtVeryLowAndVeryHighRates) {
    forEachEffect([](auto makeRig) {
        // At the low rate half the sample rate is about 617 Hz, below the phaser preset's 1000 Hz
        // low cut, so cutoffs beyond the band are tried as well.
        for (const double rate : {1234.5678, 192000.0}) {
            const Signal output = channelOf(makeRig(rate).play(toAudio(noise(-12.0, 0.6, rate), 1)));
            EXPECT_TRUE(allFinite(output)) << rate;
            EXPECT_LT(peakDb(output), 0.0) << rate;
        }
    });
}

TEST(Effects, KeepEachSideAsItWouldSoundAlone) {
    // The two sides run side by side in the lanes of a vector; the left must not hear the right.
    const Signal left = speech(1.5), right = noise(-12.0, 1.5);
    const auto check = [&](auto rig) {
        // The second rig is built from the same settings and given a single channel, so it has no
        // right side to hear.
        const Signal alone = channelOf(decltype(rig){rig.settings}.play(toAudio(left, 1)));
        EXPECT_TRUE(channelOf(rig.play(toAudio(left, right))) == alone);
        EXPECT_GT(residualDb(alone, left), -20.0);
    };
    for (const ModType type : {ModType::chorus, ModType::flanger, ModType::phaser}) {
        SCOPED_TRACE(static_cast<int>(type));
        check(ModRig{{.on = true, .type = type, .mix = 0.6f, .feedback = 0.5f, .shape = LfoShape::optical}});
    }
    for (const DelayMode mode : {DelayMode::normal, DelayMode::reverse}) {
        SCOPED_TRACE(static_cast<int>(mode));
        check(SpaceRig{{.delayMix = 0.5f, .driveDb = 6.0f, .wow = 1.0f, .mode = mode, .reverbOn = false}});
    }
}

TEST(Effects, ChangeNoBitWhenOffOrAtNoMix) {
    const Signal voice = speech(1.0);
    EXPECT_TRUE(DoubleRig{{}}.play(voice) == voice);
    EXPECT_TRUE(DoubleRig({.on = true, .amount = 0.0f}).play(voice) == voice);
    EXPECT_TRUE(ModRig{{}}.play(voice) == voice);
    EXPECT_TRUE(ModRig({.on = true, .mix = 0.0f}).play(voice) == voice);
    // Both parts have to be switched off by name, as the space's default settings leave them on.
    EXPECT_TRUE(SpaceRig({.delayOn = false, .reverbOn = false}).play(voice) == voice);
    EXPECT_TRUE(SpaceRig({.delayMix = 0.0f, .reverbMix = 0.0f}).play(voice) == voice);
}

TEST(Effects, FadeOutWithoutAClickAndThenChangeNoBit) {
    const auto check = [voice = speech(0.5)](auto rig, const decltype(rig.settings)& off) {
        // The ratio is about 1 for a smooth change. This call also plays two seconds with the new
        // settings, so the fade is over before the next line asks for equality.
        EXPECT_LT(rig.kinkOnChangeTo(off), 10.0);
        EXPECT_TRUE(rig.play(voice) == voice);
    };
    check(DoubleRig{{.on = true}}, {});
    check(ModRig{{.on = true}}, {});
    check(ModRig{{.on = true}}, {.on = true, .mix = 0.0f});
    check(SpaceRig{{}}, {.delayOn = false, .reverbOn = false});
}

} // namespace
} // namespace tarnovela::test
