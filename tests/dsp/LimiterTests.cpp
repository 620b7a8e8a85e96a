/*
 * Runs signals through the limiter and checks its sound, latency, gain and display. Many checks
 * are exact, bit for bit, because the limiter must only delay what it has no reason to change, and
 * must give the same result however the signal is cut into blocks. Meters are emptied by taking
 * their value, so a test takes each one once for the stretch it judges. True peaks are checked
 * against a separate estimate, and the release is also tested alone, outside the engine.
 */
#include "DSP/Limiter/LimiterEngine.h"
#include "RunThrough.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>

namespace tarnovela::test {
namespace {

using Settings = dsp::LimiterSettings;

// The settings go in before the engine is prepared, so a limiter that is made switched on has no
// fade-in at its start.
struct Limiter : dsp::LimiterEngine {
    explicit Limiter(const Settings& initial, double rate = testRate) {
        settings = initial;
        prepare(rate, 256, 2);
    }
};

/// By sixteenfold oversampling with a long windowed sinc, which has nothing in common with the limiter's own estimate.
double truePeakDb(const Signal& signal) {
    constexpr int factor = 16, reach = 64;
    // Stretches where both neighbouring samples lie more than 12 dB below the sample peak are
    // passed over to save time, on the ground that no crest between them would exceed that peak.
    const double worthALook = gainOf(peakDb(signal) - 12.0);
    double peak = gainOf(peakDb(signal));
    // Phase 0 would give the samples themselves, which the starting value of the peak covers
    // already. Leaving it out also keeps the angle from being zero, where the sine over the angle
    // is undefined.
    for (int phase = 1; phase < factor; ++phase) {
        std::vector<double> kernel;
        for (int tap = 1 - reach; tap <= reach; ++tap) {
            const double angle = dsp::pi * (tap - static_cast<double>(phase) / factor);
            // A sinc under a Hann window, which comes down to zero 64 samples away on either side.
            kernel.push_back(std::sin(angle) / angle * 0.5 * (1.0 + std::cos(angle / reach)));
        }
        // The bounds keep all 128 taps inside the signal: the first window begins at sample 1 and
        // the last ends on the final sample. The outermost samples count only through the sample
        // peak.
        for (int i = reach; i < std::ssize(signal) - reach; ++i)
            if (std::max(std::abs(signal[i]), std::abs(signal[i + 1])) > worthALook)
                peak = std::max(
                    peak, std::abs(std::inner_product(kernel.begin(), kernel.end(), &signal[i + 1 - reach], 0.0)));
    }
    return dbOf(peak);
}

TEST(Limiter, PassesWhatStaysBelowTheCeilingBitForBitAfterItsLatency) {
    struct Case {
        double sampleRate;
        int latency;
    };
    for (const auto [sampleRate, latency] : {Case{44100, 72}, Case{48000, 78}, Case{96000, 150}, Case{192000, 288}}) {
        const Signal quiet = noise(-12.0, 0.1, sampleRate), loud = noise(6.0, 0.1, sampleRate);
        // The limiter that is off has an input gain of 12 dB and noise far above its ceiling. It
        // must ignore both, yet keep the same latency as the one that is on, so that switching
        // does not shift the sound in time.
        Limiter on{{.on = true}, sampleRate}, off{{.inputDb = 12.0f}, sampleRate};
        EXPECT_EQ(on.latencySamples.load(), latency);
        EXPECT_EQ(runThrough(on, quiet), delayed(quiet, latency));
        EXPECT_EQ(runThrough(off, loud), delayed(loud, latency));
    }
}

/// Switched off, the limiter takes a shorter way to its output and display. With nothing to do, switched on, it takes
/// the long way to the same place.
/// A rising line has the peak of every frame at its end, where a frame that ends a sample early or late would show it.
TEST(Limiter, ShowsTheSameOffAsOnWithNothingToDo) {
    Signal rising(samplesIn(0.5));
    for (std::size_t i = 0; i < rising.size(); ++i)
        rising[i] = 0.5f * static_cast<float>(i) / static_cast<float>(rising.size());
    for (const auto& [signal, blockSize] : {std::pair{scaled(speech(0.5), -8.0), 7}, {rising, 256}, {rising, 100}}) {
        Limiter on{{.on = true, .ceilingDb = 0.0f}}, off{{.ceilingDb = 0.0f}};
        // Without an open editor the true peak stays at zero on both sides, and comparing it would
        // show nothing.
        off.editorOpen.store(true);
        on.editorOpen.store(true);
        // The right channel is 3 dB softer, so that exchanged channels would be noticed.
        const Audio audio = toAudio(signal, scaled(signal, -3.0));
        const Audio fromOn = runThrough(on, audio, blockSize), fromOff = runThrough(off, audio, blockSize);
        for (const int channel : {0, 1}) EXPECT_TRUE(channelOf(fromOn, channel) == channelOf(fromOff, channel));

        // Half a second holds 6.25 frames of 80 ms, and only whole frames are written.
        ASSERT_EQ(off.history.framesWritten(), 6);
        for (int frame = 0; frame < 6; ++frame) {
            EXPECT_EQ(off.history[frame].inputPeak, on.history[frame].inputPeak) << frame;
            EXPECT_EQ(off.history[frame].outputPeak, on.history[frame].outputPeak) << frame;
            EXPECT_EQ(off.history[frame].minGain, 1.0f) << frame;
        }
        EXPECT_EQ(off.samplePeak.take(), on.samplePeak.take());
        EXPECT_EQ(off.minGain.take(), on.minGain.take());
        EXPECT_EQ(off.truePeak.take(), on.truePeak.take());
    }
}

/// Where the output is the input, late, the display may take the true peaks that the detector estimated earlier; they
/// must be those of the output. Switched on and off, with and without input gain, and while the editor closes and
/// opens.
TEST(Limiter, ShowsTheTruePeaksOfItsOutput) {
    struct Part {
        Settings settings;
        bool editorOpen;
    };
    const Part parts[] = {{{}, true},  {{.on = true, .inputDb = 6.0f}, true},
                          {{}, true},  {{.on = true}, true},
                          {{}, true},  {{.inputDb = 12.0f}, true},
                          {{}, false}, {{}, true}};
    for (const double rate : {48000.0, 192000.0}) {
        // Loud from its first sample, where each change of settings lands.
        const Audio noises = toAudio(noise(-3.0, 0.3, rate), noise(-9.0, 0.3, rate, 2));
        for (const int blockSize : {7, 100, 256}) {
            Limiter limiter{{}, rate};
            // The reference is a meter of the same kind that is fed the limiter's actual output,
            // block by block.
            dsp::TruePeakMeter fresh;
            fresh.mode = dsp::TruePeakMeter::modeFor(rate);
            int wrongBlocks = 0;
            for (bool wasOpen = false; const auto& [settings, editorOpen] : parts) {
                limiter.settings = settings;
                limiter.editorOpen.store(editorOpen);
                // The limiter's meter starts afresh when the editor opens. The reference has to
                // forget its past at the same moment, or the samples from before the gap would
                // colour its first peaks.
                if (editorOpen && !wasOpen) fresh.reset();
                wasOpen = editorOpen;
                inBlocks(noises, blockSize, [&](Audio& block, int) {
                    limiter.process(block);
                    float expected = 0.0f;
                    // The meter takes at most maxRun samples at once, so longer blocks are cut up.
                    // With the editor closed the loop does not run, and the expected peak remains
                    // zero.
                    for (int from = 0; editorOpen && from < block.getNumSamples(); from += dsp::TruePeakMeter::maxRun) {
                        const int count = std::min(dsp::TruePeakMeter::maxRun, block.getNumSamples() - from);
                        // Both channels raise the same array, which leaves the larger of the two
                        // at each sample. It has to start from zero for each run.
                        std::array<float, dsp::TruePeakMeter::maxRun> peaks{};
                        for (const int channel : {0, 1})
                            fresh.raise(block.getReadPointer(channel, from), peaks.data(), count, channel,
                                        dsp::TruePeakMeter::Samples::ignored);
                        expected = std::max(expected, *std::max_element(peaks.begin(), peaks.begin() + count));
                    }
                    // Taking the value after each block judges that block alone, so a peak that is
                    // shown one block late counts as wrong twice.
                    wrongBlocks += limiter.truePeak.take() != expected;
                });
            }
            EXPECT_EQ(wrongBlocks, 0) << rate << " Hz, blocks of " << blockSize;
        }
    }
}

/// Runs of any length, and frames of the display that end within them, while it limits hard and is switched on and off.
TEST(Limiter, SoundsAndShowsTheSameForAnyBlockSize) {
    for (const double rate : {8000.0, 48000.0}) {
        const Signal voice = speech(1.2, rate);
        const auto play = [&](int blockSize) {
            Limiter limiter{{.inputDb = 12.0f, .releaseMs = 30.0f}, rate};
            limiter.editorOpen.store(true);
            Signal output;
            for (int part = 0; part < 4; ++part) {
                // The quarters alternate between off and on, starting with off. At 48 kHz a frame
                // is 3840 samples, or seven and a half blocks of 512, so frames do end inside
                // blocks.
                limiter.settings.on = part % 2 == 1;
                const auto from = voice.begin() + part * std::ssize(voice) / 4;
                output = joined({output, runThrough(limiter, Signal(from, from + std::ssize(voice) / 4), blockSize)});
            }
            std::vector<float> shown;
            for (int frame = 0; frame < limiter.history.framesWritten(); ++frame)
                shown.insert(shown.end(), {limiter.history[frame].inputPeak, limiter.history[frame].outputPeak,
                                           limiter.history[frame].minGain});
            // The lowest gain must stay third from the end, where the check below looks for it.
            shown.insert(shown.end(), {limiter.minGain.take(), limiter.samplePeak.take(), limiter.truePeak.take()});
            return std::pair{output, shown};
        };
        const auto [output, shown] = play(512);
        // A gain below one half means more than 6 dB of reduction. Without it the comparisons
        // could pass on a limiter that does nothing.
        EXPECT_LT(shown[shown.size() - 3], 0.5f) << "it limits";
        for (const int blockSize : {7, 64, 100}) {
            const auto [otherOutput, otherShown] = play(blockSize);
            EXPECT_TRUE(otherOutput == output) << rate << " Hz in blocks of " << blockSize;
            EXPECT_TRUE(otherShown == shown) << rate << " Hz in blocks of " << blockSize;
        }
    }
}

TEST(Limiter, LetsNoSampleAboveTheCeilingWhateverComesIn) {
    using Limits = std::numeric_limits<float>;
    const Signal broken{Limits::quiet_NaN(), Limits::infinity(), -Limits::max(), 9e5f, -9e5f};
    const Signal input = joined({impulse(0.05), noise(24.0, 0.1), broken, Signal(500, 1.0f), speech(0.5)});

    for (const double sampleRate : {testRate, 96000.0, 192000.0}) {
        for (const float ceilingDb : {0.0f, -1.0f, -30.0f}) {
            Limiter limiter{{.ceilingDb = ceilingDb, .releaseMs = 10.0f}, sampleRate};
            // Loud noise runs through while the limiter is off, so its delay is already full when
            // the switch and the input gain change together.
            runThrough(limiter, noise(12.0, 0.01));
            limiter.settings.on = true;
            limiter.settings.inputDb = 12.0f;
            // The bound takes the ceiling through dbToGain and back, so that the rounding of the
            // conversion does not count as an overshoot.
            EXPECT_LE(peakDb(runThrough(limiter, input)), dbOf(dsp::dbToGain(ceilingDb))) << sampleRate;
        }
    }
}

TEST(Limiter, KeepsTheTruePeakOfDrivenSpeechNearTheCeiling) {
    Limiter limiter{{.on = true, .inputDb = 12.0f}};
    const double measuredDb = truePeakDb(runThrough(limiter, speech(11.0)));
    // At least 4 dB of reduction makes sure that the speech is really driven into the ceiling
    // before its peak is judged.
    EXPECT_LT(limiter.minGain.take(), gainOf(-4.0));
    EXPECT_NEAR(measuredDb, -1.0, 0.25);
}

TEST(Limiter, LimitsAndShowsPeaksThatLieBetweenTheSamples) {
    // A quarter of the rate, with every sample 3 dB below the crest.
    Signal input;
    for (int i = 0; i < 4800; ++i) input.push_back(i % 4 < 2 ? 0.8f : -0.8f);
    Limiter limiter{{.on = true}};
    limiter.editorOpen.store(true);
    // The crest is 0.8 × √2 = 1.13, or 1.07 dB, while the samples reach only −1.94 dB and lie
    // below the ceiling of −1 dB by themselves. With the crest brought to −1 dB, the samples come
    // out 3 dB lower, at −4. Output sample 4000 is input sample 3922 after the 78 samples of
    // latency, which is one of the negative ones, hence the minus.
    EXPECT_NEAR(dbOf(-runThrough(limiter, input)[4000]), -4.0, 0.15);
    EXPECT_NEAR(dbOf(limiter.truePeak.take()), -1.0, 0.05);
}

TEST(Limiter, TurnsALowToneDownInsteadOfClippingIt) {
    Limiter limiter{{.on = true, .inputDb = 12.0f}};
    const Signal output = runThrough(limiter, sine(60.0, 0.0, 1.0));
    EXPECT_NEAR(toneDb(between(output, 0.5, 1.0), 60.0), -1.0, 0.05);
    // Clipping a sine evenly on both sides adds odd harmonics, and the third, at 180 Hz, would be
    // the strongest of them.
    EXPECT_LT(toneDb(between(output, 0.5, 1.0), 180.0), -90.0);
}

TEST(Limiter, DucksBeforeAPeakHoldsAndThenReleasesTheFirstThreeDecibelsAtItsTime) {
    // The faint right channel shows the gain that the left one calls for.
    Limiter limiter{{.on = true, .ceilingDb = -3.0f, .releaseMs = 100.0f}, 192000.0};
    const Signal left = joined({silence(0.1, 192000.0), Signal(192000, 1.0f), silence(0.2, 192000.0)});
    const Signal right = channelOf(runThrough(limiter, toAudio(left, Signal(left.size(), 0.125f))), 1);
    // The factor of eight undoes the 0.125 of the right channel, and 288 is the latency at 192
    // kHz, so times are those of the input.
    const auto gainAt = [&](double seconds) { return 8.0 * right[samplesIn(seconds, 192000.0) + 288]; };

    const double reduced = gainOf(-3.0);
    // The left channel is loud from 0.1 s to 1.1 s. The lookahead of 288 samples is 1.5 ms, so 1.6
    // ms before the peak the gain must still be exactly one.
    EXPECT_EQ(gainAt(0.0984), 1.0);
    EXPECT_NEAR(gainAt(0.1), reduced, 1e-4);
    // The gain is still held 10 ms after the loud part ends. After another 100 ms, one release
    // time, 1/e or 0.368 of the reduction is left: 1 − 0.292 × 0.368 = 0.893.
    EXPECT_NEAR(gainAt(1.11), reduced, 1e-3);
    EXPECT_NEAR(gainAt(1.21), 1.0 - (1.0 - reduced) * 0.368, 2e-3);
}

TEST(Limiter, ReleasesDeeperReductionAtAPaceThatFollowsTheReleaseTime) {
    struct Case {
        float releaseMs;
        double deepSeconds;
    };
    // The time for deep reduction is not in proportion to the release time: it is 0.3, 0.6 and 3
    // times as long in these cases.
    for (const auto [releaseMs, deepSeconds] : {Case{10, 0.003}, Case{60, 0.036}, Case{500, 1.5}}) {
        dsp::LimiterRelease release;
        release.setReleaseMs(releaseMs, testRate);
        const double split = gainOf(-3.0);
        // Ten time constants and a little more let the release settle at half the split gain. The
        // next loop then asks for the split itself for one time constant, which leaves 0.368 of
        // the gap of one half: 1 − 0.184 = 0.816.
        for (int i = 0; i < samplesIn(10.0 * deepSeconds + 0.1); ++i) release.next(0.5 * split);
        for (int i = 0; i < samplesIn(deepSeconds); ++i) release.next(split);
        EXPECT_NEAR(release.next(split) / split, 1.0 - 0.5 * 0.368, 0.005) << releaseMs;
    }
}

TEST(Limiter, FadesItsInputGainInAndOut) {
    Limiter limiter{{.inputDb = 12.0f}};
    const Signal input(2000, 0.1f);
    // This run fills the delay. Otherwise the jump from silence to the signal would be the largest
    // step in the output.
    runThrough(limiter, input);
    Signal output;
    for (const bool on : {false, true, false}) {
        limiter.settings.on = on;
        output = joined({output, runThrough(limiter, input)});
        EXPECT_NEAR(dbOf(output.back()), on ? -8.0 : -20.0, 0.001);
        EXPECT_EQ(limiter.isActive(), on);
    }
    // The gain moves the signal between 0.1 and 0.398. Steps this small spread the change over
    // more than 940 samples, which the 2000 of each run leave room for.
    EXPECT_LT(largestStep(output), 0.3 / 950);
}

TEST(Limiter, RecordsAFrameEveryEightyMilliseconds) {
    Limiter limiter{{.ceilingDb = -6.0206f}};
    // The first 0.16 s, switched off, make up frames 0 and 1. The limiter is on from frame 2,
    // which holds the change itself and is not checked, and frame 3 shows it settled. The last 70
    // ms do not fill a frame.
    runThrough(limiter, sine(100.0, 0.0, 0.16));
    limiter.settings.on = true;
    runThrough(limiter, sine(100.0, 0.0, 0.23));

    ASSERT_EQ(limiter.history.framesWritten(), 4);
    EXPECT_EQ(limiter.history[1].minGain, 1.0f);
    EXPECT_EQ(limiter.history[1].outputPeak, 1.0f);
    EXPECT_NEAR(limiter.history[3].inputPeak, 1.0, 0.005);
    EXPECT_NEAR(limiter.history[3].outputPeak, 0.5, 0.005);
    EXPECT_NEAR(limiter.history[3].minGain, 0.5, 0.005);
    // The full peak comes from the part where the limiter was off, as the meter covers both runs.
    EXPECT_EQ(limiter.samplePeak.take(), 1.0f);
    EXPECT_EQ(limiter.truePeak.take(), 0.0f) << "no editor is open";

    limiter.reset();
    EXPECT_EQ(limiter.history.framesWritten(), 0);
}

} // namespace
} // namespace tarnovela::test
