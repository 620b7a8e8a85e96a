#include "EffectRig.h"

namespace tarnovela::test {
namespace {

/// The copies of a doubler at full intensity and width: the flat one on the left, the sharp one on the right.
Audio copiesOf(const Signal& signal, DoubleRig& rig) {
    Audio output = rig.play(toAudio(signal));
    for (int channel = 0; channel < 2; ++channel)
        output.addFrom(channel, 0, signal.data(), output.getNumSamples(), static_cast<float>(-gainOf(-2.5)));
    return output;
}

double centsFrom(double referenceHz, Samples tone, double seconds) {
    const auto rises = [](float a, float b) { return a < 0.0f && b >= 0.0f; };
    const int cycles = std::inner_product(tone.begin(), tone.end() - 1, tone.begin() + 1, 0, std::plus{}, rises);
    return 1200.0 * std::log2(cycles / seconds / referenceHz);
}

TEST(Doubler, SingsOneCopyFlatAndOneSharpAndSplicesThemUnheard) {
    DoubleRig rig{{.on = true, .amount = 1.0f, .width = 1.0f}};
    const Audio copies = copiesOf(sine(1000.0, -12.0, 11.0), rig);
    for (const auto& [channel, cents] : {std::pair{0, -16.0}, std::pair{1, 20.0}}) {
        const Signal copy = channelOf(copies, channel);
        EXPECT_NEAR(centsFrom(1000.0, between(copy, 1.0, 11.0), 10.0), cents, 4.0);
        EXPECT_NEAR(rig.engine.detuneCents[channel].load(), cents, 5.0);

        // A splice out of step with the tone would dig a hole in it.
        for (int step = 200; step < 2000; ++step)
            ASSERT_NEAR(peakDb(between(copy, step * 0.005, step * 0.005 + 0.002)), -12.0, 1.5) << step;
    }
}

TEST(Doubler, TightnessSetsTheDelaysThatItShows) {
    struct Case {
        float tightness;
        std::array<double, 2> delayMs;
    };
    for (const auto& [tightness, delayMs] : {Case{1.0f, {5.0, 8.0}}, Case{0.0f, {18.0, 28.0}}}) {
        DoubleRig rig{{.on = true, .amount = 1.0f, .width = 1.0f, .tightness = tightness}};
        const Signal burst = joined({silence(0.002), noise(-20.0, 0.001), silence(0.04)});
        const Audio copies = copiesOf(burst, rig);
        for (int voice = 0; voice < 2; ++voice) {
            // The read position starts in the middle of its 8 ms, and the drift has hardly begun.
            const double heardMs = delayBetween(burst, channelOf(copies, voice), 1900) * 1000.0 / testRate;
            EXPECT_NEAR(heardMs, delayMs[voice] + 4.0, 1.0);
            EXPECT_NEAR(rig.engine.delayMs[voice].load(), heardMs, 0.7);
        }
    }
}

TEST(Doubler, ShowsTheCorrelationThatWidthCosts) {
    const auto correlationAt = [](float width) {
        DoubleRig rig{{.on = true, .amount = 1.0f, .width = width}};
        rig.play(noise(-12.0, 1.0));
        return rig.engine.correlation.load();
    };
    EXPECT_NEAR(correlationAt(0.0f), 1.0, 0.001);
    EXPECT_NEAR(correlationAt(1.0f), 0.4, 0.1);
}

/// At rest the doubler only listens, and what it heard must all be there when it comes in. Within the block in which
/// its fade ends, it listens a sample at a time, as it always did; in the blocks after that, a block at a time.
TEST(Doubler, ComesInAfterARestAsIfItHadListenedSampleBySample) {
    const Signal voice = speech(1.5);
    const auto part = [&](int from, int to) { return Signal{voice.begin() + from, voice.begin() + to}; };
    constexpr int fadingFrom = 4000, singingFrom = 30001;
    const auto comingIn = [&](int restBlock) {
        DoubleRig rig{{.on = true, .amount = 0.8f}};
        rig.play(part(0, fadingFrom), 256);
        rig.settings.on = false;
        const Signal resting = rig.play(part(fadingFrom, singingFrom), restBlock);
        EXPECT_FALSE(rig.engine.active.load());
        EXPECT_TRUE(Signal(resting.end() - 1000, resting.end()) == part(singingFrom - 1000, singingFrom));
        rig.settings.on = true;
        return rig.play(part(singingFrom, static_cast<int>(voice.size())), 256);
    };
    const Signal plain = comingIn(singingFrom - fadingFrom);
    for (const int restBlock : {7, 256}) EXPECT_TRUE(comingIn(restBlock) == plain) << restBlock;
}

} // namespace
} // namespace tarnovela::test
