/*
 * Tests the formant shifter from outside, as a stream of blocks, and then the spectral helpers it
 * is built on. The stage delays its input by one frame even when it has nothing to do, so
 * references are delayed to match. Much here concerns the change between resting, where it only
 * delays, and active, where it works on frames: neither the change nor the block size may be
 * heard. Settings go in through requested, while active and latency report back.
 */
#include "DSP/Formant/FormantDsp.h"
#include "DSP/Formant/Spectrum.h"
#include "dsp/RunThrough.h"
#include "support/Singing.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

namespace tarnovela::test {
namespace {

using dsp::FormantSettings;

// Successive calls to play continue the same stream, which the tests of switching rely on. A
// temporary Formant gives a run from rest.
struct Formant : dsp::FormantDsp {
    explicit Formant(const FormantSettings& settings, double sampleRate = testRate) {
        // Set before prepare, so that the stage is prepared with these settings already in place.
        requested = settings;
        prepare(sampleRate, 512, 2);
    }

    Signal play(const Signal& input, int blockSize = 256) { return runThrough(*this, input, blockSize); }
};

TEST(Formant, MovesAVowelsPeakAndLeavesPitchAndLevel) {
    for (const double rate : {44100.0, 48000.0, 96000.0}) {
        for (const double hz : {110.0, 147.0, 185.0, 220.0}) {
            const Signal input = vowel(hz, 1.0, rate);
            for (const float semitones : {-4.0f, 4.0f}) {
                SCOPED_TRACE(testing::Message() << hz << " Hz by " << semitones << " at " << rate << " Hz");
                const Signal output = Formant{{.on = true, .shiftSemitones = semitones}, rate}.play(input);
                // Leaves out the first 0.3 s, which holds the frame of delay and the onset, so
                // that the measurements see a steady vowel.
                const Samples settled = between(output, 0.3, 1.0, rate);
                EXPECT_NEAR(measuredFormantShift(settled, hz, rate), semitones, 0.15);
                EXPECT_NEAR(measuredPitch(settled, rate), pitchOfHz(hz), 0.001);
                EXPECT_NEAR(rmsDb(settled), rmsDb(input), 0.5);
            }
        }
    }
}

TEST(Formant, IsTheInputOneFrameLateWhenThereIsNothingToDo) {
    // The frame grows with the rate, so the delay stays at about 21.3 ms: 1024 / 48000 equals 4096
    // / 192000.
    for (const auto& [rate, latency] : {std::pair{48000.0, 1024}, {96000.0, 2048}, {192000.0, 4096}}) {
        const Signal input = speech(0.3, rate);
        // Three ways to have no effect: switched off despite a shift, on with no shift, and on
        // with a shift but no mix. The stage must rest in each.
        for (const FormantSettings& settings : {FormantSettings{false, 4, 1}, {true, 0, 1}, {true, 4, 0}}) {
            Formant formant{settings, rate};
            EXPECT_TRUE(formant.play(input) == delayed(input, latency)) << rate << " Hz";
            EXPECT_EQ(formant.latency.load(), latency);
            EXPECT_FALSE(formant.active.load());
        }
    }

    // Switched off, in blocks that meet the ring's end between vectors, a sample that is not finite comes out as 0.
    const Signal input = joined({speech(0.1), notFinite(), speech(0.1)});
    Signal expected = delayed(input, 1024);
    for (float& x : expected) x = std::isfinite(x) ? x : 0.0f;
    EXPECT_TRUE(Formant{{.on = false}}.play(input, 37) == expected);
}

TEST(Formant, ShiftedFramesLineUpWithTheDelayedInputOnEachChannel) {
    const Signal left = speech(1.0), right = noise(-30, 1.0);
    // A shift this small is still not zero, so the stage has to cut and rebuild frames. The
    // spectrum moves by a factor of only about 1.00006, so the result can be held against the
    // plain delayed input.
    Formant formant{{.on = true, .shiftSemitones = 0.001f}};
    const Audio output = runThrough(formant, toAudio(left, right));
    EXPECT_TRUE(formant.active.load());
    // Different signals on the two sides would reveal swapped or mixed channels. The residual also
    // shows a misalignment of a single sample.
    EXPECT_LT(residualDb(channelOf(output, 0), delayed(left, 1024)), -60.0);
    EXPECT_LT(residualDb(channelOf(output, 1), delayed(right, 1024)), -50.0);
}

TEST(Formant, SwitchesAndGlidesWithoutAClickAndComesToRest) {
    const Signal input = vowel(200.0, 0.8); // Whole periods, so that it repeats without a seam.
    const FormantSettings shifted{.on = true, .shiftSemitones = -4};
    // The yardstick is the larger step of the dry and the shifted vowel, since each is heard on
    // one side of a switch.
    const double steadyStep = std::max(largestStep(input), largestStep(Formant{shifted}.play(input)));

    Formant formant{{}};
    // Fills the delay with the vowel, so that the first switch below does not meet the silence at
    // the start.
    formant.play(input);
    for (const FormantSettings& neutral : {FormantSettings{false, -4, 1}, {true, 0, 1}, {true, -4, 0}}) {
        formant.requested = shifted;
        const Signal rising = formant.play(input);
        formant.requested = neutral;
        // The two runs are joined before measuring, so the step across the moment of switching
        // counts too.
        EXPECT_LT(largestStep(joined({rising, formant.play(input)})), 1.1 * steadyStep);
        // The glide must have ended within this 0.8 s run, leaving the stage at rest even when it
        // is still switched on.
        EXPECT_FALSE(formant.active.load());
        EXPECT_EQ(formant.isSwitchedOn(), neutral.on);
    }
}

/// Resting switched off, the stage delays its input without cutting frames, and must then sound as if it had cut them
/// all along, its controls having glided meanwhile. Given all of its rest in a block that begins before it could rest,
/// the stage has no time to rest, and so sounds as it did before it could.
TEST(Formant, SoundsAsItAlwaysDidRightAfterBeingSwitchedOn) {
    const Signal left = speech(0.4), right = noise(-20, 0.4);
    // Cuts both channels to the same range and stops at the signal's end, so 1 << 30 simply means
    // the rest of it.
    const auto part = [&](int from, int to) {
        const auto end = static_cast<int>(left.size());
        return toAudio(Signal(left.begin() + from, left.begin() + std::min(to, end)),
                       Signal(right.begin() + from, right.begin() + std::min(to, end)));
    };
    constexpr int moved = 1000; // Too soon to rest, as the frame is 1024 samples long.
    const FormantSettings off{.shiftSemitones = 5}, movedOff{.shiftSemitones = -3, .mix = 0.5f},
        shifted{.on = true, .shiftSemitones = -3, .mix = 0.8f};

    // These lengths end the rest at different places within a block and a frame: 3000 is a whole
    // number of 100-sample blocks, 3001 is one more.
    for (const int offSamples : {3000, 3001, 3100, 3327}) {
        for (const int blockSize : {100, 256}) {
            SCOPED_TRACE(testing::Message() << "off for " << offSamples << ", blocks of " << blockSize);
            Formant resting{off}, plain{off};
            // Prepared again for larger blocks, because its whole stretch from 1000 to offSamples
            // comes as one block, longer than the 512 given at first.
            plain.prepare(testRate, offSamples, 2);
            const Audio restingOff = runThrough(resting, part(0, moved), blockSize);
            const Audio plainOff = runThrough(plain, part(0, moved), moved);
            resting.requested = plain.requested = movedOff;
            const Audio restingMoved = runThrough(resting, part(moved, offSamples), blockSize);
            const Audio plainMoved = runThrough(plain, part(moved, offSamples), offSamples);
            EXPECT_TRUE(channelOf(restingOff, 0) == channelOf(plainOff, 0));
            EXPECT_TRUE(channelOf(restingMoved, 0) == channelOf(plainMoved, 0));

            // From here both get the same settings and block size, so any difference must come
            // from how they spent the time switched off.
            resting.requested = plain.requested = shifted;
            const Audio restingOn = runThrough(resting, part(offSamples, 1 << 30), blockSize);
            const Audio plainOn = runThrough(plain, part(offSamples, 1 << 30), blockSize);
            EXPECT_TRUE(resting.active.load());
            EXPECT_EQ(resting.latency.load(), 1024);
            for (const int channel : {0, 1})
                EXPECT_TRUE(channelOf(restingOn, channel) == channelOf(plainOn, channel)) << "channel " << channel;
        }
    }
}

TEST(Formant, SoundsTheSameForAnyBlockSize) {
    const Signal input = speech(0.5);
    const FormantSettings settings{.on = true, .shiftSemitones = 7, .mix = 0.7f};
    // Blocks of 7 split every frame unevenly, and blocks of 5000 hold several frames and exceed
    // the 512 prepared for. The samples must still be identical.
    EXPECT_TRUE(Formant{settings}.play(input, 7) == Formant{settings}.play(input, 5000));
}

TEST(Formant, StaysFiniteAtAnyRateAndRecoversFromAFrameThatOverflows) {
    for (const double rate : {1234.5678, 8000.0, 22050.0, 88200.0, 192000.0, 384000.0, 1234567.8}) {
        // A sample of 1e30 is finite, but its square, 1e60, is beyond a float, so a frame's power
        // overflows. The last stretch is 30000 samples long at every rate, leaving the stage time
        // to recover.
        const Signal input = joined({speech(0.4, rate), noise(0, 0.1, rate), notFinite(), silence(0.1, rate),
                                     Signal(8, 1e30f), noise(-20, 30000 / rate, rate)});
        for (const float semitones : {-12.0f, 12.0f}) {
            Formant formant{{.on = true, .shiftSemitones = semitones}, rate};
            EXPECT_TRUE(allFinite(formant.play(input))) << rate << " Hz";
            // A bad frame must not leave the stage switched to rest, where finite output would
            // prove little.
            EXPECT_TRUE(formant.active.load()) << rate << " Hz";
        }
    }
}

TEST(FormantGains, FourAtATimeAgreeWithOneAtATime) {
    // Within the knee, on the bend and beyond the limit, on both sides.
    double largestError = 0.0;
    for (const float limitDb : {6.0f, 18.0f, 30.0f, 36.0f}) {
        for (float db = -60.0f; db < 60.0f; db += 1.0f) {
            // The lanes lie a quarter of a dB apart, so one pass covers -60 dB to 59.75 dB in even
            // steps.
            const auto gains = dsp::lanesOf(dsp::softLimitedGain({db, db + 0.25f, db + 0.5f, db + 0.75f}, limitDb));
            for (int lane = 0; lane < 4; ++lane) {
                const float plain = dsp::dbToGain(dsp::softLimited(db + 0.25f * static_cast<float>(lane), limitDb));
                largestError = std::max(largestError, std::abs(gains[lane] / plain - 1.0));
            }
        }
    }
    EXPECT_LT(largestError, 1e-6);
}

TEST(WarpSpectrum, TwoAtATimeIsExactlyTheInterpolationOneAtATime) {
    const Signal source = noise(-6, 513.0 / testRate);
    for (const double ratio : {0.5, 0.84, 1.0, 1.19, 2.0}) {
        Signal warped(source.size());
        dsp::warpSpectrum(source, ratio, warped);
        const int last = static_cast<int>(source.size()) - 1;
        for (int i = 0; i <= last; ++i) {
            // Output bin i comes from bin i / ratio: at ratio 2, bin 301 takes the mean of bins
            // 150 and 151. At ratio 0.5, bin 300 would need bin 600 and gets the last one, 512.
            const double position = std::min<double>(i / ratio, last);
            const auto below = static_cast<int>(position);
            // On the last bin there is no neighbour above, so it stands in for its own and the
            // slope is 0.
            const double above = source[std::min(below + 1, last)];
            // The sum is worked out in double and rounded to float once. Rounding earlier could
            // change the last bit, which this comparison would not forgive.
            ASSERT_EQ(warped[i], static_cast<float>(source[below] + (above - source[below]) * (position - below)))
                << ratio << " at " << i;
        }
    }
}

TEST(CepstralEnvelope, FindsTheFundamentalOfAVowelAndNoneInNoise) {
    constexpr int order = 11, size = 1 << order;
    const auto fundamentalHz = [](Signal frame) {
        Signal window, envelope(size);
        dsp::makeHannWindow(window, size);
        // Stops at the shorter range, so only the first 2048 samples are windowed. The frame is
        // longer on purpose of the transform, which needs room for twice its size, 4096 floats,
        // and 0.1 s gives 4800.
        std::ranges::transform(window, frame, frame.begin(), std::multiplies{});
        juce::dsp::FFT{order}.performFrequencyOnlyForwardTransform(frame.data());
        // The transform leaves magnitudes, and squaring them turns them into the power that is
        // handed to the analyser.
        for (float& magnitude : frame) magnitude *= magnitude;

        dsp::CepstralEnvelope analyser;
        analyser.prepare(size, testRate);
        analyser.analyse(frame.data(), envelope.data());
        return analyser.f0Hz;
    };
    for (const double hz : {110.0, 200.0, 440.0}) EXPECT_NEAR(fundamentalHz(vowel(hz, 0.1)), hz, 0.01 * hz);
    // Exactly 0 is the answer for no fundamental found, so no tolerance is given.
    EXPECT_EQ(fundamentalHz(noise(-20, 0.1)), 0.0f);
}

} // namespace
} // namespace tarnovela::test
