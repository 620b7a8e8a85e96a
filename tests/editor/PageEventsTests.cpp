/*
 * Publishes values into the engines, or plays audio through them, and checks what the page events
 * then say. The fixture gathers one tick's payloads into an object keyed by event name, which
 * shows the events that came, their order, types and rounding. Ticks depend on each other: sending
 * uses up peaks, pitch frames and history frames, so a later tick shows only what arrived since.
 * Some events also wait for a sample rate, so tests that read those prepare the processor first.
 */
#include "Editor/PageEvents.h"
#include "plugin/Processor.h"
#include "support/PageMessages.h"
#include "support/Singing.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarnovela::test {
namespace {

/// Short enough to read: a double always has a point, an integer never, and a long array is only its length.
juce::String sketch(const juce::var& value) {
    juce::StringArray parts;
    if (const auto* elements = value.getArray()) {
        if (elements->size() > 5) return "[" + juce::String{elements->size()} + " values]";
        for (const juce::var& element : *elements) parts.add(sketch(element));
        return "[" + parts.joinIntoString(" ") + "]";
    }
    if (const auto* object = value.getDynamicObject()) {
        for (const auto& member : object->getProperties())
            parts.add(member.name.toString() + ":" + sketch(member.value));
        return "{" + parts.joinIntoString(" ") + "}";
    }
    // Five decimals, then the zeros come off but the point stays: -2.0 reads "-2." and 0.02 reads
    // "0.02". An integer skips this branch and reads "7", so an expected string pins the type as
    // well.
    if (value.isDouble()) return juce::String::formatted("%.5f", static_cast<double>(value)).trimCharactersAtEnd("0");
    return jsonOf(value);
}

struct Events : testing::Test {
    /// The events of one tick, by name and in the order sent.
    juce::var tick() {
        sent = makeObject();
        events->sendAll();
        return sent;
    }

    void reopen() {
        events.emplace(*processor, [this](const juce::Identifier& name, const juce::var& payload) {
            addMembers(sent, {{name, payload}});
        });
    }

    void SetUp() override { reopen(); }

    Processor processor{everythingOn};
    std::optional<PageEvents> events;
    juce::var sent;
};

TEST_F(Events, ComeInTheirOrderAndSomeOnlyOnceThereIsASampleRate) {
    EXPECT_EQ(keysOf(tick()), "tarnovelaComp tarnovelaMod tarnovelaDouble tarnovelaLimiter");
    processor.prepare();
    EXPECT_EQ(keysOf(tick()), "tarnovelaMeters tarnovelaComp tarnovelaDrive tarnovelaMod tarnovelaDouble tarnovelaTune "
                              "tarnovelaDeEss tarnovelaFormant tarnovelaGate tarnovelaLimiter tarnovelaInfo");
}

/// Gives everything that the engines publish a value of its own, with more digits than any event keeps.
void publishTelltaleValues(TarnovelaAudioProcessor& plugin) {
    // Falls by 1 dB a meter. The pack expansion puts the ten input meters before the ten output
    // meters, so inputs get -1 to -10 and outputs -11 to -20, in the order of the arguments.
    float levelDb = 0.0f;
    const auto fillMeters = [&](auto&... stages) {
        for (dsp::LevelMeter* meter : {&stages.inputMeter..., &stages.outputMeter...}) {
            // The first peak is -1.26 dB, sent as -1.3, and its mean square stands for -31.44 dB,
            // sent as -31.4. The gain is squared because a mean square is power, not amplitude.
            meter->peak.offer(dsp::dbToGain((levelDb -= 1.0f) - 0.26f));
            meter->meanSquare.store(juce::square(dsp::dbToGain(levelDb - 30.44f)));
        }
    };
    auto& tune = *plugin.tuneEngine;
    fillMeters(plugin, plugin.compEngine, plugin.driveEngine, plugin.modEngine, plugin.doubleDsp, tune, plugin.deEssDsp,
               plugin.formantDsp, plugin.gateEngine, plugin.limiterEngine);

    plugin.compEngine.publishedGrDb.offer(-2.04f);
    plugin.compEngine.publishedLevelDb.store(-18.37f);
    plugin.driveEngine.latencySamples.store(7);
    plugin.modEngine.lfoPhase.store(0.12345f);
    plugin.modEngine.active.store(true);
    plugin.doubleDsp.active.store(false);
    plugin.doubleDsp.delayMs[0].store(11.11f);
    plugin.doubleDsp.delayMs[1].store(22.26f);
    plugin.doubleDsp.detuneCents[0].store(-3.33f);
    plugin.doubleDsp.detuneCents[1].store(4.48f);
    plugin.doubleDsp.correlation.store(0.87654f);

    dsp::HeldNotes held;
    for (const int note : {127, 0, 64}) held.add(note);
    tune.heldForEditor.store(held);
    tune.active.store(false);
    tune.currentMode.store(1);
    tune.latency.store(500);

    plugin.deEssDsp.gainReductionDb.offer(-5.56f);
    plugin.deEssDsp.relativeLevelDb.offer(-7.77f);
    plugin.deEssDsp.listenEnabled.store(true);
    plugin.formantDsp.active.store(true);
    plugin.gateEngine.minGainDb.offer(-40.04f);
    plugin.gateEngine.maxDetectorDb.offer(-33.36f);
    plugin.gateEngine.gateOpen.store(true);
    plugin.sidechainPump.displayPhase.store(0.23456f);
    plugin.sidechainPump.displayGain.store(0.76543f);
    plugin.sidechainPump.displayBpm.store(97.12345);
    plugin.sidechainPump.blockActive.store(true);
    plugin.sidechainPump.triggerCount.store(9);
    plugin.limiterEngine.minGain.offer(dsp::dbToGain(-3.234f));
    plugin.limiterEngine.samplePeak.offer(dsp::dbToGain(-1.234f));
    plugin.limiterEngine.truePeak.offer(dsp::dbToGain(-0.876f));
    for (int i = 0; i < samplesIn(0.08); ++i) plugin.limiterEngine.history.addSample({0.98766f, 0.87654f, 0.65432f});
}

TEST_F(Events, CarryEachValueUnderItsKeyWithItsTypeAndRounding) {
    processor.prepare();
    publishTelltaleValues(*processor);

    const juce::var first = tick();
    // The sketch keeps members in order, so their order counts too. The first event's g is still 0
    // because it goes out before this tick's reductions are known.
    const std::pair<const char*, const char*> expected[] = {
        {"tarnovelaMeters", "{i:[-1.3 -31.4] o:[-11.3 -41.4] g:0. w:0. s:[256 values]}"},
        {"tarnovelaComp", "{i:[-2.3 -32.4] o:[-12.3 -42.4] g:-2. l:-18.4}"},
        {"tarnovelaDrive", "{i:[-3.3 -33.4] o:[-13.3 -43.4] w:0.02 p:0 si:[360 values] so:[360 values] l:7}"},
        {"tarnovelaMod", "{i:[-4.3 -34.4] o:[-14.3 -44.4] ph:0.123 on:1}"},
        {"tarnovelaDouble", "{i:[-5.3 -35.4] o:[-15.3 -45.4] on:0 a:[11.1 22.3] c:[-3.3 4.5] corr:0.877}"},
        {"tarnovelaTune", "{i:[-6.3 -36.4] o:[-16.3 -46.4] on:0 mode:1 lat:10.4 f:[] m:[0 64 127]}"},
        {"tarnovelaDeEss", "{i:[-7.3 -37.4] o:[-17.3 -47.4] g:-5.6 r:-7.8 li:1 pre:[56 values] post:[56 values]}"},
        {"tarnovelaFormant", "{i:[-8.3 -38.4] o:[-18.3 -48.4] l:1024 on:1 f0:0. harm:[] spec:[96 values] "
                             "ei:[96 values] eo:[96 values] fi:[]}"},
        {"tarnovelaGate", "{i:[-9.3 -39.4] o:[-19.3 -49.4] g:-40. d:-33.4 op:1 "
                          "sc:{ph:0.235 g:0.765 bpm:97.12345 act:1 tr:9 li:0 bi:[124 values] bo:[124 values]}}"},
        {"tarnovelaLimiter", "{i:[-10.3 -40.4] o:[-20.3 -50.4] g:-3.23 sp:-1.2 tp:-0.88 h:[[0.9877 0.8765 0.6543]]}"},
        {"tarnovelaInfo", "{fs:48000. bpm:120.}"}};
    for (const auto& [name, payload] : expected) EXPECT_EQ(sketch(first[name]).toStdString(), payload);

    processor->compEngine.publishedLevelDb.store(std::numeric_limits<float>::quiet_NaN());
    processor->compEngine.inputMeter.meanSquare.store(-1.0f);
    processor->compEngine.outputMeter.meanSquare.store(std::numeric_limits<float>::infinity());
    const juce::var second = tick();
    // The compressor's -2.04 and the limiter's -3.234 add up to -5.274, hence -5.3. The rounded
    // -2.0 and -3.23 would add up to -5.23 and give -5.2, so this line tells the two apart.
    EXPECT_EQ(sketch(second["tarnovelaMeters"]["g"]), "-5.3") << "the unrounded reductions of the tick before";
    EXPECT_EQ(sketch(second["tarnovelaComp"]), "{i:[-100. -100.] o:[-100. -100.] g:0. l:-100.}");
    // The first tick took the offered peaks and reductions, which fall back to -100 and 0, while
    // the stored mean squares stay. The history frame is not sent twice.
    EXPECT_EQ(sketch(second["tarnovelaLimiter"]), "{i:[-100. -40.4] o:[-100. -50.4] g:0. sp:-100. tp:-100. h:[]}");
}

// The remainder is the signed distance to the nearest whole step, so 0.3 / 0.1, which comes out
// just below 3, still counts as 3. The tolerance is a hundredth of a step. The value must hold an
// array, and an empty one passes.
bool allAreMultiplesOf(double step, const juce::var& values) {
    return std::ranges::all_of(*values.getArray(), [&](const juce::var& value) {
        return value.isDouble() && std::abs(std::remainder(static_cast<double>(value) / step, 1.0)) < 0.01;
    });
}

TEST_F(Events, RoundTheCurvesOfAVoiceToTheirSteps) {
    processor.prepare();
    processor.play(toAudio(vowel(150, 1.0)));
    const juce::var all = tick();

    struct Case {
        juce::var owner;
        const char* key;
        double step;
    };
    const juce::var drive = all["tarnovelaDrive"], deEss = all["tarnovelaDeEss"], formant = all["tarnovelaFormant"],
                    pump = all["tarnovelaGate"]["sc"];
    const Case cases[] = {{all["tarnovelaMeters"], "s", 0.001},
                          {drive, "si", 0.0001},
                          {drive, "so", 0.0001},
                          {deEss, "pre", 0.5},
                          {deEss, "post", 0.5},
                          {formant, "harm", 0.5},
                          {formant, "spec", 0.5},
                          {formant, "ei", 0.1},
                          {formant, "eo", 0.1},
                          {formant, "fi", 1.0},
                          {pump, "bi", 0.5},
                          {pump, "bo", 0.5}};
    for (const auto& [owner, key, step] : cases) {
        EXPECT_TRUE(allAreMultiplesOf(step, owner[key])) << key;
        // Guards against rounding that is too coarse: with a step of 0.5, some value must miss the
        // multiples of 5. This also rejects an empty or all-zero curve, which the line above
        // accepts.
        EXPECT_FALSE(allAreMultiplesOf(10.0 * step, owner[key])) << key;
    }
}

TEST_F(Events, MeasureTheWidthOfTheOutputAndThinOutItsSamples) {
    processor.prepare();
    Signal ramp(1024);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 1000.0f;

    // Equal channels have no width and opposite ones the full 1. At half gain the channels differ
    // by 0.5 while their magnitudes add up to 1.5, which gives 0.333, sent as 0.33.
    for (const auto& [rightGain, width] : {std::pair{1.0f, 0.0}, {-1.0f, 1.0}, {0.5f, 0.33}}) {
        Audio output = toAudio(ramp);
        output.applyGain(1, 0, output.getNumSamples(), rightGain);
        processor->outputScope.push(output, 2);
        const juce::var meters = tick()["tarnovelaMeters"];
        EXPECT_EQ(static_cast<double>(meters["w"]), width);
        // The 256 values are 128 pairs, left then right, from 1024 samples, so one sample in eight
        // is kept. The last pair is sample 127 * 8 = 1016, where the ramp stands at 1.016.
        EXPECT_EQ(static_cast<double>(meters["s"][254]), 1.016);
        EXPECT_EQ(static_cast<double>(meters["s"][255]), 1.016 * rightGain);
    }
}

TEST_F(Events, SendEveryPitchFrameOnceButNoneFromBeforeOpening) {
    processor.prepare();
    const Audio singing = toAudio(vowel(222, 8.0));
    processor.play(singing);

    // Eight seconds leave more frames waiting than one pop returns, so a single tick has to go on
    // popping until none are left.
    const juce::var frames = tick()["tarnovelaTune"]["f"];
    ASSERT_GT(frames.size(), 1024) << "more than two pops' worth";
    const juce::var last = frames[frames.size() - 1];
    // 222 Hz is note 69 + 12 * log2(222 / 440) = 57.157, and the nearest whole note is 57.
    EXPECT_NEAR(static_cast<double>(last[0]), 57.157, 0.01);
    EXPECT_NEAR(static_cast<double>(last[1]), 57.0, 0.1);
    EXPECT_EQ(jsonOf(last[2]) + " " + jsonOf(last[3]), "57 1");
    EXPECT_GT(static_cast<double>(last[4]), 0.8);
    EXPECT_EQ(tick()["tarnovelaTune"]["f"].size(), 0);

    processor.play(singing);
    // The second pass has left its frames waiting by now, and the new event source must start
    // after them.
    reopen();
    EXPECT_EQ(tick()["tarnovelaTune"]["f"].size(), 0);
}

TEST_F(Events, CatchUpWithTheLimitersHistory) {
    auto& history = processor->limiterEngine.history;
    history.prepare(1.0); // One sample to a frame.
    // Each frame holds its own number, so the first value sent tells where the batch began.
    // Returns that number and the batch's length.
    const auto sentAfterWritingUpTo = [&](int count) {
        while (history.framesWritten() < count) history.addSample({static_cast<float>(history.framesWritten())});
        const juce::var frames = tick()["tarnovelaLimiter"]["h"];
        return frames.size() == 0 ? std::pair{0, 0} : std::pair<int, int>{frames[0][0], frames.size()};
    };
    EXPECT_EQ(sentAfterWritingUpTo(10), std::pair(0, 10));
    // A backlog of 256 frames is still sent whole. One more, 523 - 266 = 257, is too many: only
    // the newest 120 go out, from 523 - 120 = 403.
    EXPECT_EQ(sentAfterWritingUpTo(266), std::pair(10, 256));
    EXPECT_EQ(sentAfterWritingUpTo(523), std::pair(403, 120));
    // The count restarts below what was already sent, and the events must follow it back to frame
    // 0.
    history.reset();
    EXPECT_EQ(sentAfterWritingUpTo(5), std::pair(0, 5));
}

TEST_F(Events, TellRateAndTempoOnceForEachChange) {
    const auto info = [&] { return sketch(tick()["tarnovelaInfo"]); };
    processor.prepare();
    EXPECT_EQ(info(), "{fs:48000. bpm:120.}");
    EXPECT_EQ(info(), "null");

    processor.transport.bpm = 128.0;
    processor.play(toAudio(silence(0.01)));
    EXPECT_EQ(info(), "{fs:48000. bpm:128.}");
    EXPECT_EQ(info(), "null");

    processor.prepare(44100.0);
    processor.play(toAudio(silence(0.01)));
    EXPECT_EQ(info(), "{fs:44100. bpm:128.}");
}

} // namespace
} // namespace tarnovela::test
