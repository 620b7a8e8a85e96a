/*
 * Checks the built plug-in, hosted as in a DAW, for three promises: the latency it reports is the
 * delay it really has, its dry path is the exact delayed input, and its tail lasts until the sound
 * has died away. Track applies the settings, prepares the plug-in and keeps its state from one
 * call of play to the next. A latency that changes during playback is awaited by running the
 * message loop.
 */
#include "host/HostedPlugin.h"
#include "plugin/Settings.h"
#include "support/Measurements.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace tarnovela::test {
namespace {

constexpr int blockSize = 256;

/// A track in a DAW, with the built bundle on it.
class Track {
public:
    Track(const Settings& settings, double sampleRate) {
        set(settings);
        // The settings go in first, because the tests read the latency straight after construction
        // without running any messages.
        plugin.prepare(sampleRate, blockSize, 2);
    }

    void set(const Settings& settings) {
        for (const auto& [id, value] : settings) plugin.set(id, value);
    }

    Signal play(const Signal& input, bool bypassed = false) {
        return channelOf(inBlocks(toAudio(input), blockSize, [&](Audio& block, int) {
            if (bypassed)
                plugin.instance().processBlockBypassed(block, plugin.midi);
            else
                plugin.process(block);
        }));
    }

    int latency() const { return plugin.instance().getLatencySamples(); }

    /// Noise has no pitch, so the Tune stage leaves its timing alone.
    int measuredDelay(double sampleRate) {
        // At 44100 Hz this is 6615 samples. The 2048 that are looked for, moved by 0.1 s or 4410
        // samples, end at 6458, so even such a delay leaves them within what was played.
        const Signal input = noise(-20.0, 0.15, sampleRate);
        const Signal output = play(input);
        return delayBetween(Samples{input}.first(2048), output, samplesIn(0.1, sampleRate));
    }

private:
    // Declared ahead of the plug-in so that JUCE is up before the plug-in is built and until it is
    // gone.
    juce::ScopedJuceInitialiser_GUI framework;

public:
    host::HostedPlugin plugin;
};

std::vector<Settings> delayingCases() {
    std::vector<Settings> cases{delayingStagesOn, {{"tune_on", 1}, {"tune_mode", 1}}};
    // Each stage also runs alone, where its error cannot be hidden by an opposite one in another
    // stage.
    for (const auto& stage : delayingStagesOn) cases.push_back({stage});
    return cases;
}

struct Latency : testing::TestWithParam<double> {};
INSTANTIATE_TEST_SUITE_P(Rates, Latency, testing::Values(44100.0, 48000.0, 96000.0, 192000.0));

TEST_P(Latency, IsTheMeasuredDelay) {
    for (const Settings& stages : delayingCases()) {
        Track track{everythingOff + stages, GetParam()};
        EXPECT_GT(track.latency(), 0) << stages.back().first;
        EXPECT_EQ(track.measuredDelay(GetParam()), track.latency())
            << stages.size() << " up to " << stages.back().first;
    }
}

TEST_P(Latency, FollowsStagesThatAreSwitchedWhilePlaying) {
    Track track{everythingOff, GetParam()};
    const auto expectHostIsTold = [&](const Settings& change) {
        const int before = track.latency();
        track.set(change);
        // The silence gives the switch time to finish, so that the noise measures the new delay
        // and not the change.
        track.play(silence(0.2, GetParam()));
        const int delay = track.measuredDelay(GetParam());
        EXPECT_NE(delay, before) << change.back().first;
        EXPECT_TRUE(runMessagesUntil([&] { return track.latency() == delay; }))
            << change.back().first << ": told " << track.latency() << ", measured " << delay;
    };

    for (const auto& [id, on] : delayingStagesOn) expectHostIsTold({{id, on}});
    expectHostIsTold({{"tune_mode", 1}});
    // Tune is still in mode 1 here; once the last of these stages is off, no delay may remain.
    for (const auto& [id, on] : delayingStagesOn) expectHostIsTold({{id, 0}});
    EXPECT_EQ(track.latency(), 0);
}

TEST(DryPath, MixZeroIsExactlyTheDelayedInput) {
    Track track{everythingOn + Settings{{"g_mix", 0}}, testRate};
    const Signal input = speech(1.0);
    EXPECT_EQ(track.play(input), delayed(input, track.latency()));
}

TEST(DryPath, PowerOffAndBypassAreTheDelayedInputFromTheirFirstSample) {
    // A whole number of blocks, 10240 samples, so each switch falls on the first sample of a
    // block.
    constexpr int stretch = 40 * blockSize;
    const Signal input = noise(-12.0, 4 * stretch / testRate);
    const auto stretchOf = [](const Signal& signal, int index) {
        return Signal(signal.begin() + index * stretch, signal.begin() + (index + 1) * stretch);
    };

    for (const bool byHost : {false, true}) {
        Track track{everythingOn + Settings{{"g_in", 6}, {"g_out", -3}}, testRate};
        // Delayed as one piece, since the start of each later stretch still holds the end of the
        // one before.
        const Signal expected = delayed(input, track.latency());
        for (int index = 0; index < 4; ++index) {
            const bool off = index % 2 == 1;
            if (!byHost) track.set({{"g_power", !off}});
            const Signal output = track.play(stretchOf(input, index), byHost && off);
            // The comparison must also fail while the plug-in is on, in stretches 0 and 2;
            // otherwise a plug-in that did nothing would pass.
            EXPECT_EQ(output == stretchOf(expected, index), off)
                << "stretch " << index << (byHost ? " by the host" : "");
        }
    }
}

TEST(Tail, CoversWhatIsStillHeard) {
    EXPECT_NEAR(Track(everythingOff, testRate).plugin.instance().getTailLengthSeconds(), 0.05, 1e-3);
    EXPECT_TRUE(std::isinf(Track({{"dly_fb", 120}}, testRate).plugin.instance().getTailLengthSeconds()));

    Track track{{}, testRate};
    const double loudDb = peakDb(track.play(noise(-6.0, 0.5)));
    // Plays out exactly the reported tail; only what sounds after it is held to 60 dB below the
    // loud part.
    track.play(silence(track.plugin.instance().getTailLengthSeconds()));
    EXPECT_LT(peakDb(track.play(silence(1.0))), loudDb - 60.0);
}

} // namespace
} // namespace tarnovela::test
