/*
 * Checks the drive stage from its building blocks up to the whole engine. The four-lane
 * oversampler, the filters and the curve's logarithm and exponential must match their JUCE or
 * xsimd counterparts exactly, sample by sample. The engine tests then play tones, speech and noise
 * through a prepared engine and measure latency, loudness, harmonics, aliases, and how it behaves
 * when settings change or a NaN arrives. An engine keeps its state from one run to the next, and
 * several tests rely on that to hear it settle, fade or recover.
 */
#include "DSP/Drive/DriveEngine.h"
#include "DSP/Space/ReverbLanes.h"
#include "RunThrough.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <bit>
#include <limits>

namespace tarnovela::test {
namespace {

using Settings = dsp::DriveSettings;

constexpr int latency = 6;
// In one second this makes a whole number of cycles, yet it does not divide 48000, so folded
// harmonics land between the true ones: the 49th, at 48853 Hz, comes back at 853 Hz.
constexpr double toneHz = 997.0;

// The settings are in place before prepare. A test that wants to hear a glide or a fade changes
// them afterwards.
struct Drive : dsp::DriveEngine {
    explicit Drive(const Settings& initial, int maxBlockSize = 512) {
        settings = initial;
        prepare(testRate, maxBlockSize, 2);
    }
};

// Plays the tone twice through one engine and returns the second pass, so that the start-up is not
// measured. With a whole number of hertz, one second ends on a full cycle and the second pass
// carries on without a jump.
Signal drivenTone(const Settings& settings, double frequencyHz = toneHz) {
    Drive drive{settings};
    runThrough(drive, sine(frequencyHz, -12.0, 1.0));
    return runThrough(drive, sine(frequencyHz, -12.0, 1.0));
}

double harmonicDbc(const Signal& signal, int harmonic, double frequencyHz = toneHz) {
    return toneDb(signal, harmonic * frequencyHz) - toneDb(signal, frequencyHz);
}

/// Four different signals up and back through the framework's oversampler: once untouched, and once with something
/// done to them at the fast rate.
TEST(Drive, OversamplesExactlyAsTheFrameworkDoes) {
    constexpr int lanes = 4, blockSize = 100;
    const Signal voice = speech(0.5);
    const std::array<Signal, lanes> inputs{voice, scaled(delayed(voice, 7), 6.0), noise(-20.0, 0.5),
                                           sine(9000, -3, 0.5)};
    const auto squashed = [](float x) { return x / (1.0f + std::abs(x)); };

    using Framework = juce::dsp::Oversampling<float>;
    // Filters keep state between blocks, so the squashed and the untouched signal need a framework
    // instance each. The factor of 2 is a power of two, hence four times the rate, and the last
    // argument asks for a latency of whole samples.
    std::array<Framework, 2> frameworks{Framework{lanes, 2, Framework::filterHalfBandPolyphaseIIR, true, true},
                                        Framework{lanes, 2, Framework::filterHalfBandPolyphaseIIR, true, true}};
    for (Framework& framework : frameworks) framework.initProcessing(blockSize);
    dsp::FourLaneOversampler ours;
    ours.prepare(blockSize);
    ASSERT_EQ(ours.latencySamples(), dsp::roundToInt(frameworks[0].getLatencyInSamples()));

    std::array<juce::AudioBuffer<float>, 2> theirs{juce::AudioBuffer<float>{lanes, blockSize},
                                                   juce::AudioBuffer<float>{lanes, blockSize}};
    std::vector<dsp::Float4> slow(blockSize), fastSquashed(blockSize * 4);
    std::array<std::vector<dsp::Float4>, 2> down{std::vector<dsp::Float4>(blockSize),
                                                 std::vector<dsp::Float4>(blockSize)};
    for (int start = 0; start + blockSize <= static_cast<int>(voice.size()); start += blockSize) {
        for (int i = 0; i < blockSize; ++i) slow[i] = dsp::eachLane([&](int lane) { return inputs[lane][start + i]; });
        const auto ourFast = ours.up(slow);
        // The squashed samples get a buffer of their own, because the second way down still needs
        // the untouched ones.
        for (std::size_t i = 0; i < ourFast.size(); ++i)
            fastSquashed[i] = dsp::eachLane([&](int lane) { return squashed(dsp::lanesOf(ourFast[i])[lane]); });
        // Both ways share one pass up, but each way down has its own index and so must keep its
        // own filter state.
        ours.down(0, fastSquashed, down[0]);
        ours.down(1, ourFast, down[1]);

        for (int way = 0; way < 2; ++way) {
            // The way down wrote its result over this buffer, so the input is copied in afresh for
            // each block.
            for (int lane = 0; lane < lanes; ++lane) theirs[way].copyFrom(lane, 0, &inputs[lane][start], blockSize);
            juce::dsp::AudioBlock<float> block{theirs[way]};
            const auto fast = frameworks[way].processSamplesUp(block);
            for (int lane = 0; way == 0 && lane < lanes; ++lane)
                for (int i = 0; i < blockSize * 4; ++i) fast.setSample(lane, i, squashed(fast.getSample(lane, i)));
            frameworks[way].processSamplesDown(block);

            for (int i = 0; i < blockSize; ++i)
                for (int lane = 0; lane < lanes; ++lane)
                    ASSERT_EQ(dsp::lanesOf(down[way][i])[lane], theirs[way].getSample(lane, i))
                        << "way " << way << ", lane " << lane << ", sample " << start + i;
        }
    }
}

/// Both channels at once through the band's edges and the DC blocker, against the framework's filters one by one.
TEST(Drive, FiltersChannelsInLanesExactlyAsTheFrameworkDoes) {
    const std::array<Signal, 2> inputs{speech(0.1), noise(-6.0, 0.1)};
    const std::array<float, 2> cutoffsHz{120.0f, 9500.0f};
    constexpr float dcBlockerHz = 20.0f;

    juce::dsp::FirstOrderTPTFilter<float> theirHighPass, theirLowPass;
    theirHighPass.setType(juce::dsp::FirstOrderTPTFilterType::highpass);
    for (auto* filter : {&theirHighPass, &theirLowPass}) filter->prepare({testRate, 1, 2});
    theirHighPass.setCutoffFrequency(cutoffsHz[0]);
    theirLowPass.setCutoffFrequency(cutoffsHz[1]);
    // This filter holds the state of a single channel, so there is one per channel; the TPT
    // filters above take the channel as an argument.
    std::array<juce::dsp::IIR::Filter<float>, 2> theirBlockers;
    for (auto& blocker : theirBlockers)
        blocker.coefficients = juce::dsp::IIR::Coefficients<float>::makeFirstOrderHighPass(testRate, dcBlockerHz);

    dsp::TptLowPass ourHighPass, ourLowPass;
    ourHighPass.setCutoff(cutoffsHz[0], testRate);
    ourLowPass.setCutoff(cutoffsHz[1], testRate);
    dsp::DcBlocker ourBlocker;
    ourBlocker.prepare(testRate, dcBlockerHz);

    for (std::size_t i = 0; i < inputs[0].size(); ++i) {
        const dsp::Float4 x{inputs[0][i], inputs[1][i], 0.0f, 0.0f};
        // The high-pass is the input less its low-passed part, so one kind of low-pass serves for
        // both edges of the band.
        const auto band = dsp::lanesOf(ourLowPass.process(x - ourHighPass.process(x)));
        const auto blocked = dsp::lanesOf(ourBlocker.process(x));
        for (int channel = 0; channel < 2; ++channel) {
            const float input = inputs[channel][i];
            ASSERT_EQ(band[channel], theirLowPass.processSample(channel, theirHighPass.processSample(channel, input)))
                << "channel " << channel << ", sample " << i;
            ASSERT_EQ(blocked[channel], theirBlockers[channel].processSample(input));
        }
    }
}

/// The curve's ln and e^x leave out the library's checks for inputs they never get, and must give its results.
TEST(Drive, CurveMathGivesTheLibrarysResultsToTheBit) {
    // These are the bit patterns of floats. Stepping through the patterns rather than the values
    // tests every power of two equally densely, down to the smallest normal number. For negative
    // floats a larger pattern is a lower value, so the second loop runs from -0 down to -200.
    constexpr std::uint32_t smallestNormal = 0x00800000, one = 0x3f800000, minusTwoHundred = 0xc3480000, stride = 61;
    const auto lanesFrom = [](std::uint32_t bits) {
        return dsp::eachLane(
            [bits](int lane) { return std::bit_cast<float>(bits + static_cast<std::uint32_t>(lane)); });
    };
    // The lanes hold four neighbouring floats, and the + 3 keeps the last of them within the
    // range.
    for (std::uint32_t bits = smallestNormal; bits + 3 <= one; bits += stride) {
        const dsp::Float4 u = lanesFrom(bits);
        ASSERT_TRUE(xsimd::all(dsp::curveMath::logOfUnit(u) == xsimd::log(u))) << dsp::lanesOf(u)[0];
    }
    for (std::uint32_t bits = 0x80000000; bits + 3 <= minusTwoHundred; bits += stride) {
        const dsp::Float4 x = lanesFrom(bits);
        ASSERT_TRUE(xsimd::all(dsp::curveMath::expOfNonPositive(x) == xsimd::exp(x))) << dsp::lanesOf(x)[0];
    }
}

TEST(Drive, CurveOnFourSamplesFollowsTheCurveOnOne) {
    for (const float drive : {0.0f, 0.3f, 0.7f, 1.0f}) {
        const auto curve = dsp::CrispyCurve::at(drive);
        float largestError = 0.0f;
        for (float x = -4.0f; x < 4.0f; x += 0.001f) {
            // Four different values, so that a mix-up of lanes would show. The square reaches 16,
            // well beyond the sweep's own range of -4 to 4.
            const std::array<float, 4> inputs{x, -x, 0.5f * x, x * x};
            const auto vector = dsp::lanesOf(curve(dsp::load4(inputs.data())));
            for (int lane = 0; lane < 4; ++lane)
                largestError = std::max(largestError, std::abs(vector[lane] - curve(inputs[lane])));
        }
        EXPECT_LT(largestError, 2e-6f) << drive;
    }
}

TEST(Drive, IsSixSamplesLateWhetherOnOrOff) {
    const Signal input = speech(0.5);
    Drive off{{}}, on{{.on = true}};
    EXPECT_EQ(on.latencySamples.load(), latency);
    EXPECT_EQ(delayBetween(input, runThrough(on, input), 20), latency);
    // When off, the engine must give back the very input, only late, so this compares exactly; the
    // driven signal above is altered and can only have its delay measured.
    EXPECT_EQ(runThrough(off, input), delayed(input, latency));

    // Blocks shorter than the latency, and longer ones after them.
    Drive offInShortBlocks{{}};
    const auto half = static_cast<std::ptrdiff_t>(input.size() / 2);
    const Signal firstHalf(input.begin(), input.begin() + half), secondHalf(input.begin() + half, input.end());
    // A braced list is evaluated from left to right, so the one engine plays the first half before
    // the second, and its delay must carry over from blocks of 5 to longer ones.
    EXPECT_EQ(joined({runThrough(offInShortBlocks, firstHalf, latency - 1), runThrough(offInShortBlocks, secondHalf)}),
              delayed(input, latency));
}

TEST(Drive, KeepsTheLoudnessAtAnyAmount) {
    for (const float amount : {0.0f, 0.02f, 0.05f, 0.1f, 0.2f, 0.3f, 0.45f, 0.6f, 0.8f, 1.0f})
        EXPECT_NEAR(rmsDb(drivenTone({.on = true, .amount = amount})), -15.01, 0.1) << amount;
}

TEST(Drive, AudibleAliasesStayEightyDecibelsDownAtFullDrive) {
    const Signal output = drivenTone({.on = true, .amount = 1.0f});
    const double fundamentalDb = toneDb(output, toneHz);
    for (int harmonic = 25; harmonic <= 300; ++harmonic) {
        // The remainder folds a harmonic to where it is heard: the 25th, at 24925 Hz, is 23075 Hz
        // below 48000 and so appears at 23075 Hz.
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
    // At half mix the dry half adds no third harmonic, so that harmonic is halved, which is 6.02
    // dB less.
    EXPECT_NEAR(toneDb(drivenTone({.on = true, .amount = 1.0f, .mix = 0.5f}), 3 * toneHz),
                toneDb(heavy, 3 * toneHz) - 6.02, 0.01);

    for (const Settings& clean : {Settings{.on = true, .amount = 0.0f}, Settings{.on = true, .mix = 0.0f}})
        EXPECT_LT(harmonicDbc(drivenTone(clean), 3), -120.0);
}

TEST(Drive, ToneSparesTheOtherEndOfTheSpectrum) {
    const auto thirdHarmonicDbc = [](float tone, double frequencyHz) {
        return harmonicDbc(drivenTone({.on = true, .tone = tone}, frequencyHz), 3, frequencyHz);
    };
    // Tone fully up must leave a low note at least 20 dB cleaner than the middle setting does, and
    // fully down a high one at least 10 dB. The third harmonic of 6000 Hz is 18 kHz, still below
    // Nyquist.
    EXPECT_LT(thirdHarmonicDbc(1.0f, 150.0), thirdHarmonicDbc(0.0f, 150.0) - 20.0);
    EXPECT_LT(thirdHarmonicDbc(-1.0f, 6000.0), thirdHarmonicDbc(0.0f, 6000.0) - 10.0);
}

TEST(Drive, GlidesAlikeInOneBlockAndInManyChunks) {
    const Signal input = speech(0.3);
    // The small engine is prepared for 37 samples but is given blocks of 1000, while the large one
    // gets the whole 0.3 s as a single block.
    Drive small{{.on = true}, 37}, large{{.on = true}, 14400};
    small.settings = large.settings = {.on = true, .amount = 0.9f, .tone = 0.5f, .mix = 0.7f};
    EXPECT_LT(residualDb(runThrough(small, input, 1000), runThrough(large, input, 14400)), -110.0);
}

TEST(Drive, FadesInAndOutAndShowsItsInputInLineWithItsOutput) {
    const Signal input = sine(100.0, -12.0, 0.1);
    Drive drive{{}};
    Signal output;
    // Each stretch holds ten full cycles, so the input joins up without a step and any jump in the
    // output comes from a fade. The fade must also be over within the 0.1 s, or idle would not
    // match.
    for (const bool on : {false, true, false}) {
        drive.settings.on = on;
        output = joined({output, runThrough(drive, input, 100)});
        EXPECT_EQ(drive.idle, !on);
    }
    EXPECT_LT(largestStep(output), 1.5 * largestStep(input));

    // The engine is off by now, so its output is the delayed input; the scope's input side must be
    // delayed by as much for the two to be equal.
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
    // Exact equality with an engine that has heard nothing shows that no filter, delay or glide
    // carries anything over from the broken block.
    EXPECT_EQ(runThrough(drive, noise(-12.0, 0.01)), runThrough(fresh, noise(-12.0, 0.01)));
}

} // namespace
} // namespace tarnovela::test
