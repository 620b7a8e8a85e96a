/*
 * Feeds synthetic signals to the three scopes of the editor and reads the numbers that they would
 * draw. Drive and formant scopes take a tap with a stage's input and output, the latter 6 dB
 * lower, so a test can tell the two apart. The de-esser scope takes a block of samples and the
 * bands to update. The formant envelope and the de-esser bands carry over from call to call, so
 * those tests depend on how often `analyse` has run.
 */
#include "Editor/DeEssScope.h"
#include "Editor/DriveScope.h"
#include "Editor/FormantScope.h"
#include "support/Signals.h"
#include "support/Singing.h"

#include <gmock/gmock.h>

namespace tarnovela::test {
namespace {

using testing::Each;
using testing::FloatNear;
using testing::IsEmpty;
using testing::Pointwise;

/// The tap of a stage that turns `input` down by 6 dB.
std::unique_ptr<dsp::ScopeTap> tapOf(const Signal& input) {
    auto tap = std::make_unique<dsp::ScopeTap>();
    tap->push(tap->pre, toAudio(input, 1), 1, false);
    tap->push(tap->post, toAudio(scaled(input, -6.0), 1), 1, true);
    return tap;
}

/// Narrow humps on a floor just below zero: the period is beyond doubt, and has one rising crossing.
Signal humps(int periodSamples, int length = 5000) {
    Signal signal(length);
    // Each hump peaks at 0.98 on sample 20 of its period and rises through zero near sample 12.
    // The offset of 0.02 keeps the floor negative, so the falling side crosses once as well.
    for (int i = 0; i < length; ++i)
        signal[i] = static_cast<float>(std::exp(-juce::square((i % periodSamples - 20) / 4.0)) - 0.02);
    return signal;
}

TEST(DriveScope, ShowsAFewPeriodsWithinItsLimits) {
    struct Case {
        const char* name;
        Signal input;
        double sampleRate;
        bool periodFound;
        int windowSamples;
    };
    // The window is 2.4 periods, but at least 5 ms and at most 2048 samples: 240 samples give 576,
    // 64 would give 154 and are raised to 240, and 1200 would give 2880 and are cut to 2048.
    // Without a period it is 20 ms, or 960 samples at 48000 Hz, under the same upper limit.
    const Case cases[] = {{"200 Hz", humps(240), 48000, true, 576},
                          {"750 Hz: at least 5 ms", humps(64), 48000, true, 240},
                          {"60 Hz", humps(800), 48000, true, 1920},
                          {"80 Hz: at most 2048 samples", humps(1200), 96000, true, 2048},
                          {"too low", humps(1000), 48000, false, 960},
                          {"noise", noise(-6, 0.1), 48000, false, 960},
                          {"too quiet", scaled(humps(240), -80), 48000, false, 960},
                          {"a rate at which 5 ms do not fit", silence(0.1), 1536000, false, 2048}};

    for (const auto& [name, input, sampleRate, periodFound, windowSamples] : cases) {
        DriveScope scope;
        // The tap is gone after this statement, so what the scope shows must not point into it.
        scope.capture(*tapOf(input), sampleRate);
        EXPECT_EQ(scope.periodFound, periodFound) << name;
        EXPECT_NEAR(scope.windowSeconds * sampleRate, windowSamples, 0.01) << name;
    }
}

TEST(DriveScope, HoldsThePictureStillOnARisingZeroCrossing) {
    DriveScope first;
    first.capture(*tapOf(humps(240)), testRate);
    EXPECT_NEAR(first.inputWaveform[0], 0.0f, 1e-4f);
    EXPECT_GT(first.inputWaveform[1], 0.01f);
    EXPECT_THAT(first.outputWaveform,
                Pointwise(FloatNear(1e-5f), scaled({first.inputWaveform.begin(), first.inputWaveform.end()}, -6.0)));

    // These lengths end 201, 37 and 160 samples into a period, against 200 for the first picture.
    // The crossing has to set the start of the picture, not the end of the signal.
    for (const int length : {5001, 5077, 5200}) {
        DriveScope later;
        later.capture(*tapOf(humps(240, length)), testRate);
        EXPECT_THAT(later.inputWaveform, Pointwise(FloatNear(1e-3f), first.inputWaveform)) << length;
    }
}

DeEssScope::Samples toneBlock(double frequencyHz, double peakDb, double sampleRate) {
    DeEssScope::Samples samples{};
    // The tone must be at least as long as the block. At 22050 Hz, the lowest rate used here, 0.2
    // s are 4410 samples.
    std::copy_n(sine(frequencyHz, peakDb, 0.2, sampleRate).begin(), samples.size(), samples.begin());
    return samples;
}

TEST(DeEssScope, PutsAToneInItsBandAtItsLevel) {
    // A band sums its bins, and the window spreads a tone over one and a half bins' worth of power.
    const double spreadDb = 10.0 * std::log10(1.5);
    struct Case {
        double sampleRate;
        int band;
    };
    for (const auto [sampleRate, band] : {Case{48000, 20}, Case{48000, 55}, Case{96000, 40}, Case{22050, 35}}) {
        DeEssScope scope;
        // 56 bands divide 1 to 20 kHz into equal ratios, and the added half aims at the middle of
        // a band: band 20 gets 2994 Hz.
        scope.analyse(toneBlock(1000.0 * std::pow(20.0, (band + 0.5) / 56), -12, sampleRate), sampleRate,
                      scope.inputBands);
        EXPECT_NEAR(scope.inputBands[band], -12.0 + spreadDb, 0.1) << sampleRate << " Hz, band " << band;
        EXPECT_LT(scope.inputBands[band - 3], -60.0f) << sampleRate << " Hz, band " << band;
    }
}

TEST(DeEssScope, FallsSlowlyToTheFloor) {
    DeEssScope scope;
    scope.analyse(toneBlock(6000, 0, testRate), testRate, scope.inputBands);
    const float loudestDb = std::ranges::max(scope.inputBands);

    for (int tick = 0; tick < 10; ++tick) scope.analyse({}, testRate, scope.inputBands);
    EXPECT_NEAR(std::ranges::max(scope.inputBands), loudestDb - 12.0f, 1e-3f);

    // The first ten ticks took 12 dB, or 1.2 dB each. After 90 ticks the fall would be 108 dB,
    // more than the way from the loudest band to -100, so the bands must stop there.
    for (int tick = 0; tick < 80; ++tick) scope.analyse({}, testRate, scope.inputBands);
    EXPECT_THAT(scope.inputBands, Each(-100.0f));
}

// Point 0 is 100 Hz and point 95 is 8000 Hz, in equal ratios. Fractions are allowed, for a peak
// between two points.
double frequencyAt(double point) { return 100.0 * std::pow(80.0, point / 95.0); }

// One call is not enough, because the envelope moves only part of the way per tick. If 0.85 of a
// distance remains after each, 20 ticks leave about 4 percent.
void settle(FormantScope& scope, const Signal& input, double sampleRate = testRate) {
    const auto tap = tapOf(input);
    for (int tick = 0; tick < 20; ++tick) scope.analyse(*tap, sampleRate);
}

TEST(FormantScope, ReadsPitchHarmonicsAndFormantsOfAVowel) {
    struct Case {
        double sampleRate, pitchHz;
        std::size_t harmonics;
    };
    FormantScope scope;
    // Harmonics count up to 8000 Hz, but no further than 80: 53 * 150 is 7950 and 61 * 130 is
    // 7930, while 90 Hz would have 88. The scope is reused, so each voice must also displace the
    // one before.
    for (const auto [sampleRate, pitchHz, harmonics] :
         {Case{48000, 150, 53}, Case{96000, 130, 61}, Case{44100, 90, 80}}) {
        SCOPED_TRACE(sampleRate);
        settle(scope, vowel(pitchHz, 0.2, sampleRate), sampleRate);
        EXPECT_NEAR(scope.fundamentalHz, pitchHz, 0.5);
        EXPECT_EQ(scope.harmonics.size(), harmonics);
        EXPECT_THAT(scope.formants, testing::IsSupersetOf({FloatNear(2000.0f, 100.0f), FloatNear(3600.0f, 180.0f)}));
        EXPECT_NEAR(scope.outputEnvelope[50] - scope.inputEnvelope[50], -6.0f, 0.1f);
    }
}

TEST(FormantScope, ReadsTheOutputInDecibelsOfFullScale) {
    constexpr int point = 60;
    FormantScope scope;
    settle(scope, sine(frequencyAt(point), -14, 0.1));
    EXPECT_NEAR(scope.spectrum[point], -20.0f, 1.5f);
    EXPECT_LT(scope.spectrum[point - 5], -70.0f);

    const Signal voice = vowel(150, 0.5);
    // The eighth harmonic of 150 Hz is 1200 Hz, at index 7. The 6 dB are those that `tapOf` takes
    // off the output.
    const double eighthHarmonicDb = toneDb(voice, 1200) - 6.0;
    settle(scope, voice);
    EXPECT_NEAR(scope.harmonics.at(7), eighthHarmonicDb, 1.5);
    // The envelope (here at 1207 Hz) rises towards the harmonics from below, and stops a few decibels short.
    EXPECT_NEAR(scope.outputEnvelope[54], eighthHarmonicDb - 3.0, 3.0);
}

TEST(FormantScope, LetsGoOfAVoiceThatHasFaded) {
    FormantScope scope;
    settle(scope, vowel(150, 0.1));
    const float aboveFloorDb = scope.inputEnvelope[50] + 100.0f;

    // A single tick: the spectrum, pitch, harmonics and formants go at once, while the envelope
    // keeps 0.85 of its height above the floor of -100 dB.
    scope.analyse(*tapOf(scaled(vowel(150, 0.1), -55)), testRate);

    EXPECT_NEAR(scope.inputEnvelope[50] + 100.0f, 0.85f * aboveFloorDb, 1e-3f);
    EXPECT_THAT(scope.spectrum, Each(-100.0f));
    EXPECT_EQ(scope.fundamentalHz, 0.0f);
    EXPECT_THAT(scope.harmonics, IsEmpty());
    EXPECT_THAT(scope.formants, IsEmpty());
}

TEST(FormantScope, TakesTheFourMostProminentPeaksInTheRangeOfFormants) {
    struct Case {
        std::vector<std::pair<int, float>> raisedPoints;
        std::vector<double> formantPoints;
    };
    // In turn: a peak needs 2 dB of prominence, so 1.9 is dropped. Points 14 and 86, at about 191
    // and 5282 Hz, are out of range. Two equal neighbours count as one peak midway. Of five peaks
    // the weakest, 3 dB at point 44, goes, and the rest come in order of frequency, not of height.
    const Case cases[] = {{{{17, 1.9f}, {40, 2.0f}}, {40}},
                          {{{14, 9.0f}, {86, 9.0f}}, {}},
                          {{{30, 6.0f}, {31, 6.0f}}, {30.5}},
                          {{{20, 5.0f}, {32, 9.0f}, {44, 3.0f}, {56, 4.0f}, {68, 8.0f}}, {20, 32, 56, 68}}};

    for (const auto& [raisedPoints, formantPoints] : cases) {
        FormantScope::Curve envelopeDb{};
        for (const auto& [point, db] : raisedPoints) envelopeDb[point] = db;
        std::vector<float> expectedHz;
        for (const double point : formantPoints) expectedHz.push_back(static_cast<float>(frequencyAt(point)));
        EXPECT_THAT(FormantScope::formantsOf(envelopeDb), Pointwise(FloatNear(0.01f), expectedHz));
    }
}

} // namespace
} // namespace tarnovela::test
