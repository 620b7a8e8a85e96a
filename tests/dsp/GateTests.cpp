/*
 * Plays tones, speech and noise through a gate and compares the sound, meters and flags with
 * levels, times and delays worked out beforehand. A gate keeps its state from one run to the next,
 * so several tests first bring it down to its range with silence, and the order of the runs is
 * part of what they check. The last test leaves the engine out and holds the detector alone
 * against a plain rebuild of its signal path.
 */
#include "DSP/Gate/GateEngine.h"
#include "DSP/OnePole.h"
#include "RunThrough.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarnovela::test {
namespace {

// The delay under the default lookahead: 2 ms at 48 kHz.
constexpr int latency = 96;

struct Gate : dsp::GateEngine {
    explicit Gate(dsp::GateSettings initial = {.on = true, .rangeDb = 30.0f}) {
        settings = initial;
        prepare(testRate, 256, 2);
    }

    // The silence must outlast the detector's window, the hold and the release, about 142 ms in
    // all with the default times, so that the gate rests at its full range afterwards.
    void closeUp() { runThrough(*this, silence(0.3)); }
};

Signal tone(double peakDb, double seconds = 0.3) { return sine(1000.0, peakDb, seconds); }

TEST(Gate, OpensAtTheThresholdAndClosesThreeDecibelsBelow) {
    struct Step {
        double levelDb;
        bool open;
    };
    Gate gate;
    gate.closeUp();
    // One gate goes through all the steps, so their order matters: −42.9 dB counts as open only
    // because −39.9 dB opened the gate just before. From a closed gate the same level would stay
    // shut.
    for (const auto [levelDb, open] :
         {Step{-41.0, false}, Step{-40.1, false}, Step{-39.9, true}, Step{-42.9, true}, Step{-43.1, false}}) {
        EXPECT_NEAR(settledChangeDb(gate, tone(levelDb)), open ? 0.0 : -30.0, 0.01) << levelDb;
        EXPECT_EQ(gate.gateOpen.load(), open) << levelDb;
    }
    // The meters cover the whole sequence: the loudest level is still that of the third step,
    // though two softer ones followed.
    EXPECT_EQ(gate.minGainDb.take(), -30.0f);
    EXPECT_NEAR(gate.maxDetectorDb.take(), -39.9, 0.3);
}

TEST(Gate, HoldsAndThenFallsSteadilyToItsRangeInTheReleaseTime) {
    // The detector does not hear a steady offset, so the right channel shows the gain itself.
    Gate gate;
    const Signal offset(samplesIn(0.6), 0.5f);
    const Signal output = channelOf(runThrough(gate, toAudio(joined({tone(-39.0), silence(0.3)}), offset)), 1);
    // Leaving out the latency puts time zero where the end of the tone comes out. A gain that is
    // never reached gives the full length of the stretch, which fails the checks below.
    const auto msAfterTheToneUntil = [&](double gainDb) {
        const Samples after = between(output, 0.3, 0.6).subspan(latency);
        const auto reached = std::ranges::find_if(after, [&](float x) { return dbOf(x / 0.5) <= gainDb; });
        return static_cast<double>(reached - after.begin()) * 1000.0 / testRate;
    };

    // The fall is 30 dB in 100 ms, or 0.3 dB per millisecond, so −0.1 dB marks its start to within
    // a third of a millisecond.
    const double releaseStartMs = msAfterTheToneUntil(-0.1);
    EXPECT_NEAR(releaseStartMs, 12.0 + 30.0, 2.0) << "the detector's window and the hold time";
    EXPECT_NEAR(msAfterTheToneUntil(-15.0) - releaseStartMs, 50.0, 1.0);
    EXPECT_NEAR(msAfterTheToneUntil(-29.9) - releaseStartMs, 100.0, 1.0);
}

TEST(Gate, IsOpenWhenTheFirstSampleOfAWordComesOut) {
    Gate gate;
    gate.closeUp();
    const Signal output = runThrough(gate, Signal(256, 0.5f));
    EXPECT_EQ(output[latency - 1], 0.0f);
    EXPECT_GT(dbOf(output[latency] / 0.5), -8.0);
    EXPECT_GT(dbOf(output[latency + samplesIn(0.001)] / 0.5), -0.5);
}

TEST(Gate, IsNotOpenedByRumbleOrHiss) {
    // Both tones lie 10 dB above the threshold, so only the detector's filters can keep the gate
    // shut.
    for (const double toneHz : {20.0, 20000.0}) {
        Gate gate;
        EXPECT_NEAR(settledChangeDb(gate, sine(toneHz, -30.0, 0.5)), -30.0, 0.01) << toneHz;
    }
}

TEST(Gate, OnlyDelaysWhenOffOrWithoutRange) {
    const Signal input = speech(1.0);
    for (const auto settings : {dsp::GateSettings{}, dsp::GateSettings{.on = true, .rangeDb = 0.0f}}) {
        Gate gate{settings};
        EXPECT_EQ(runThrough(gate, input), delayed(input, latency));
        EXPECT_EQ(gate.minGainDb.take(), 0.0f);
    }
    Gate instant{{.lookaheadMs = 0.0f}};
    EXPECT_EQ(runThrough(instant, input), input);
}

TEST(Gate, FadesOutWhenSwitchedOffAndComesBackOpen) {
    Gate gate;
    const Signal faint(samplesIn(0.03), 0.001f);
    gate.closeUp();
    runThrough(gate, faint);

    gate.settings.on = false;
    const Signal fading = runThrough(gate, faint);
    // The gain climbs from −30 dB to one. With no step above 1/950 of the signal, that takes more
    // than 900 samples.
    EXPECT_LT(largestStep(fading), 0.001 / 950);
    EXPECT_EQ(fading.back(), 0.001f);
    EXPECT_FALSE(gate.isActive);

    gate.settings.on = true;
    // The signal is too soft to open a closed gate, so an exact match shows that it starts open.
    // The 30 ms run ends before window and hold, 42 ms together, let it fall.
    EXPECT_EQ(runThrough(gate, faint), faint);
    EXPECT_TRUE(gate.isActive);
}

TEST(Gate, CrossfadesToANewLookahead) {
    Gate gate;
    const Signal input = sine(100.0, 0.0, 0.1);
    const Signal before = runThrough(gate, input);
    gate.settings.lookaheadMs = 99.0f;
    const Signal after = runThrough(gate, input);

    // 99 ms is cut to 10 ms, which is 480 samples at 48 kHz.
    EXPECT_EQ(gate.latencySamples.load(), 480);
    EXPECT_LT(largestStep(joined({before, after})), 1.3 * largestStep(input));
    EXPECT_LT(residualDb(between(after, 0.01, 0.1), between(input, 0.0, 0.09)), -100.0);
}

TEST(Gate, OpensOnANanAndWorksOnAfterwards) {
    Gate gate;
    gate.closeUp();
    // A single bad sample is enough. The soft and the loud tone after it show that no NaN stays
    // behind in the filters or the envelope.
    runThrough(gate, Signal{std::numeric_limits<float>::quiet_NaN()});
    EXPECT_TRUE(gate.gateOpen.load());
    EXPECT_NEAR(settledChangeDb(gate, tone(-50.0)), -30.0, 0.01);
    EXPECT_NEAR(settledChangeDb(gate, tone(-20.0)), 0.0, 0.01);
}

/// The detector runs its two filters a sample apart over each run, and must round as one filter after the other on one
/// sample at a time does.
TEST(Gate, DetectsAsItsFiltersTakingOneSampleAtATime) {
    const dsp::GateSettings settings;
    dsp::GateDetector detector;
    detector.prepare(testRate);
    detector.jumpTo(settings);

    dsp::SimpleSvf highPass, lowPass;
    for (auto* filter : {&highPass, &lowPass}) filter->sampleRate = testRate;
    highPass.setFrequencyQ(settings.sidechainHpHz, dsp::butterworthQ);
    lowPass.setFrequencyQ(settings.sidechainLpHz, dsp::butterworthQ);
    dsp::SlidingMax recentPeak;
    const int window = dsp::roundToInt(0.012 * testRate);
    recentPeak.prepare(window);
    recentPeak.setWindow(window);
    const float release = dsp::decayCoefficient(0.002, testRate);
    float envelope = 0.0f;

    std::array<Signal, 2> inputs{speech(0.1), noise(-20.0, 0.1)};
    const std::size_t length = inputs[0].size();
    // The run lengths go 1, 8, 57, 16, 49 and so on, always within 1 to 64, so that the filters'
    // state is handed over at many different places.
    for (std::size_t start = 0, run = 1; start < length; start += run, run = run * 7 % 64 + 1) {
        run = std::min(run, length - start);
        std::array<float*, 2> channels{&inputs[0][start], &inputs[1][start]};
        dsp::GateDetector::Run envelopes;
        ASSERT_FALSE(detector.measure({channels.data(), 2, static_cast<int>(run)}, envelopes));
        for (std::size_t i = 0; i < run; ++i) {
            float peak = 0.0f;
            for (int channel = 0; channel < 2; ++channel) {
                // The rounding to float between the two filters belongs to the result; without it
                // the exact comparison below would fail.
                const auto high = static_cast<float>(highPass.tick(channels[channel][i], channel).high);
                peak = std::max(peak, std::abs(static_cast<float>(lowPass.tick(high, channel).low)));
            }
            const float held = recentPeak.push(peak);
            // The envelope jumps up to a higher peak at once and falls back towards a lower one by
            // a fixed share of the distance per sample.
            envelope = held >= envelope ? held : held + (envelope - held) * release;
            if (envelope < 1e-20f) envelope = 0.0f;
            ASSERT_EQ(envelopes[i], envelope) << "sample " << start + i;
        }
    }
}

} // namespace
} // namespace tarnovela::test
