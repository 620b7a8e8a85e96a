/*
 * Drives the sidechain pump through a small wrapper that plays the host's part: it passes on the
 * song's position and tempo and moves the song along with the audio. Most timing tests feed a
 * constant 1, so that the output is the gain itself, and then look for the samples at which it
 * starts to fall. Expected positions follow from the tempo and a rate of 48000 samples per second,
 * so a beat at 120 bpm lasts 24000 samples. The last two tests check the curves on their own.
 */
#include "DSP/Gate/PumpShapes.h"
#include "DSP/Gate/SidechainPump.h"
#include "RunThrough.h"
#include "host/Transport.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarnovela::test {
namespace {

using Settings = dsp::SidechainPumpSettings;
using Positions = std::vector<int>;

constexpr int expoShape = 3;

/// With a curve that is at its lowest at the very start of the cycle.
struct Pump : dsp::SidechainPump {
    explicit Pump(Settings initial) {
        // In place before prepare, so that the pump is prepared with the settings under test.
        settings = initial;
        prepare(testRate);
    }

    explicit Pump(int trigger) : Pump{{.on = true, .depth = 1.0f, .trigger = trigger, .shape = expoShape}} {}

    void process(Audio& block) {
        // The pump is told the position of the first sample of the block, so the song moves on
        // afterwards, and stands still when stopped. It carries on from one call of gainOver to
        // the next.
        SidechainPump::process(block, &song, upstreamLatency);
        if (song.playing) song.samplePosition += block.getNumSamples();
    }

    Signal gainOver(double seconds) { return runThrough(*this, Signal(samplesIn(seconds), 1.0f)); }

    host::Transport song{120.0, testRate};
    int upstreamLatency = 0;
};

/// The samples at which the gain turns from high to falling.
Positions dipsIn(const Signal& gain) {
    Positions dips;
    // Comparing with two earlier samples finds the start of a fall and not the rest of it. A dip
    // at sample 0 or 1 is therefore not reported, which is why the expected lists leave out a
    // cycle that starts with the audio.
    for (int i = 2; i < std::ssize(gain); ++i)
        if (gain[i] < gain[i - 1] - 0.01f && gain[i - 1] >= gain[i - 2]) dips.push_back(i);
    return dips;
}

void expectDipsAt(const Signal& gain, const Positions& expected) {
    const Positions dips = dipsIn(gain);
    // Stops on a different count, since the loop indexes both lists.
    ASSERT_EQ(dips.size(), expected.size());
    for (std::size_t i = 0; i < dips.size(); ++i) EXPECT_NEAR(dips[i], expected[i], 1);
}

TEST(Pump, DipsOnTheBeatAsLateAsTheAudioIs) {
    struct Case {
        double bpm;
        int rate, latency, songStart;
        float offset;
        Positions dips;
    };
    // A song that starts at 4000 reaches the beats at 24000 and 48000 after 20000 and 44000
    // samples. Latency is added: 0 becomes 1234. In the last case a cycle lasts 48000 samples, and
    // an offset of -0.25 moves the dip 12000 earlier, to 36000.
    for (const Case& c : {Case{120, 1, 0, 4000, 0.0f, {20000, 44000}}, Case{120, 1, 1234, 0, 0.0f, {1234, 25234}},
                          Case{90, 0, 1000, 0, 0.0f, {1000, 17000, 33000}}, Case{120, 3, 0, -30000, 0.0f, {30000}},
                          Case{120, 2, 0, 0, -0.25f, {36000}}}) {
        SCOPED_TRACE(testing::Message{} << "first dip at " << c.dips.front());
        Pump pump{{.on = true, .depth = 1.0f, .rate = c.rate, .shape = expoShape, .offset = c.offset}};
        pump.song.bpm = c.bpm;
        pump.song.samplePosition = c.songStart;
        pump.upstreamLatency = c.latency;
        expectDipsAt(pump.gainOver(1.0), c.dips);
        EXPECT_EQ(pump.displayBpm.load(), c.bpm);
    }
}

TEST(Pump, RunsOnInTimeWhenTheSongStopsOrTheHostLosesItsTempo) {
    for (const double laterBpm : {100.0, 0.0, std::numeric_limits<double>::infinity()}) {
        Pump pump{Settings::syncTrigger};
        pump.song.bpm = 100.0;
        pump.gainOver(0.25);
        pump.song.playing = false;
        pump.song.bpm = laterBpm;
        // A beat at 100 bpm lasts 28800 samples, of which 12000 have passed, so the next dip comes
        // after 16800. The stopped song no longer moves and the later tempo may be unusable, so
        // the pump has to count on from its own cycle.
        expectDipsAt(pump.gainOver(1.0), {16800, 45600});
    }
}

TEST(Pump, PlaysOneCycleForEachNoteWhenItsAudioArrives) {
    Pump pump{Settings::midiTrigger};
    pump.upstreamLatency = 700;
    EXPECT_EQ(pump.gainOver(0.1), Signal(4800, 1.0f));

    pump.pushTrigger(50);
    pump.pushTrigger(50);
    pump.pushTrigger(12000);
    const Signal gain = pump.gainOver(1.0);
    // The notes sound 700 samples late, at 750 and 12700. The two at 50 share one dip though both
    // are counted.
    EXPECT_EQ(dipsIn(gain), (Positions{750, 12700}));
    EXPECT_EQ(gain.back(), 1.0f);
    EXPECT_EQ(pump.triggerCount.load(), 3) << "two notes at once are two triggers";
    // -1 stands for no cycle running; the last one ended about 24000 samples after 12700.
    EXPECT_EQ(pump.displayPhase.load(), -1.0f);
}

TEST(Pump, DropsNotesThatItHasNoUseOrNoRoomFor) {
    Pump pump{Settings::audioTrigger};
    pump.pushTrigger(10);
    // Silence cannot set off the audio trigger, so the count is still 0 when the notes below
    // arrive.
    runThrough(pump, silence(0.01));

    pump.settings.trigger = Settings::midiTrigger;
    // The notes lie within the 480 samples played next, so it is the room for 256 that limits the
    // count, not the time.
    for (int note = 0; note < 300; ++note) pump.pushTrigger(note + 1);
    pump.gainOver(0.01);
    EXPECT_EQ(pump.triggerCount.load(), 256);
}

TEST(Pump, RestartsAtEachSyllable) {
    struct Case {
        double levelDb, gapSeconds;
        int triggers;
    };
    for (const auto [levelDb, gapSeconds, triggers] : {Case{-12, 0.3, 2}, Case{-12, 0.01, 1}, Case{-52, 0.3, 0}}) {
        Pump pump{Settings::audioTrigger};
        const Signal input = joined({sine(1000, levelDb, 0.01), silence(gapSeconds), sine(1000, levelDb, 1.0)});
        const Signal output = runThrough(pump, input);
        // Compares 10 ms of output with the same stretch of input, which leaves the gain alone
        // whatever the level of the tone.
        const auto changeDb = [&](double from) {
            return rmsDb(between(output, from, from + 0.01)) - rmsDb(between(input, from, from + 0.01));
        };
        EXPECT_EQ(pump.triggerCount.load(), triggers) << levelDb << " dB, " << gapSeconds << " s";
        // The stretch begins 5 ms into the second tone. With the short gap there is no new
        // trigger, but the cycle begun by the first tone still holds the level down.
        EXPECT_EQ(changeDb(0.015 + gapSeconds) < -6.0, triggers > 0);
        EXPECT_EQ(changeDb(1.0), 0.0);
    }
}

TEST(Pump, ListensToTheOnsetBandOnlyWhenThatIsInUse) {
    for (const int trigger : {Settings::audioTrigger, Settings::syncTrigger}) {
        Pump pump{{.on = true, .trigger = trigger}};
        pump.listenEnabled.store(true);
        EXPECT_NEAR(settledChangeDb(pump, sine(100, -12, 0.3)), trigger == Settings::audioTrigger ? -14.1 : 0.0, 0.1);
    }
}

TEST(Pump, ShowsItsCycleAndGoesIdleWithoutDepth) {
    Pump pump{{.on = true, .depth = 0.5f, .shape = 6}};
    pump.gainOver(0.875);
    // 0.875 s is 1.75 beats at 120 bpm, so the cycle stands at 0.75.
    EXPECT_NEAR(pump.displayPhase.load(), 0.75, 0.001);
    EXPECT_EQ(pump.displayGain.load(), 0.5f);
    EXPECT_EQ(pump.barsIn[100].load(), 1.0f);
    EXPECT_EQ(pump.barsOut[100].load(), 0.5f);
    EXPECT_EQ(pump.barsOut[30].load(), 1.0f);
    EXPECT_TRUE(pump.blockActive.load());

    pump.settings.depth = 0.0f;
    // A rise from 0.5 to 1 in steps this small takes more than 950 samples, so the change of depth
    // is a glide and not a jump. The 2400 samples let it finish before the exact comparison below.
    EXPECT_LT(largestStep(pump.gainOver(0.05)), 0.5 / 950);
    EXPECT_EQ(runThrough(pump, noise(0.0, 0.5)), noise(0.0, 0.5));
    EXPECT_FALSE(pump.blockActive.load());
}

TEST(PumpShapes, PassThroughTheirHalfwayPoints) {
    // The positions at which the curves cross 0.5, in order of shape. A new shape needs its own
    // entry here, since a missing one would be filled with 0.
    const std::array<double, dsp::pumpShapeCount> halfway{0.3,   0.14,  0.305, 0.099,  0.4,    0.55,
                                                          0.485, 0.625, 0.38,  0.8567, 0.5263, 0.42};
    for (int shape = 0; shape < dsp::pumpShapeCount; ++shape)
        EXPECT_NEAR(dsp::pumpShape(shape, halfway[shape]), 0.5, 0.005) << shape;
}

TEST(PumpShapes, GiveARunTheLevelsThatTheyGiveOnePositionAtATime) {
    constexpr int count = 101;
    std::array<double, count> positions, levels;
    for (int i = 0; i < count; ++i) positions[i] = i / (count - 1.0);
    // Goes one beyond the valid shapes at both ends, where the two functions must agree as well.
    for (int shape = -1; shape <= dsp::pumpShapeCount; ++shape) {
        dsp::pumpShapes(shape, positions.data(), levels.data(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(levels[i], dsp::pumpShape(shape, positions[i])) << shape << " at " << i;
    }
}

} // namespace
} // namespace tarnovela::test
