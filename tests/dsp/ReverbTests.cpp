/*
 * Measures the two reverb models, and the dispersion, low-pass and predelay parts beneath them, by
 * playing short signals and judging what comes out. The whole-effect tests put settings into a
 * `SpaceRig`, play a signal and compare levels, delays or residuals; a rig keeps its tail between
 * plays, so several tests change `rig.settings` and play on. The tests of single parts instead run
 * a plain reference beside the fast code, and where they use `ASSERT_EQ` they want the same bits.
 * The last test plays nothing and checks only the tail length worked out from settings.
 */
#include "EffectRig.h"

#include <limits>

namespace tarnovela::test {
namespace {

using namespace dsp;

// Tests that switch model pick the partner as `models[1 - from]`, which works only while there are
// exactly two entries.
constexpr std::array models{ReverbMode::spring, ReverbMode::plate};

/// The time to fall by 60 dB in the octave around `centreHz`, from the backward-integrated response between −5 and
/// −35 dB.
double reverbTime(const Signal& response, double centreHz) {
    // Two sections share one design but keep separate state, so running them in series gives
    // steeper skirts than a single band-pass.
    std::array<SvfSection, 2> band{};
    band[0].coefficients = band[1].coefficients = designSvf(centreHz, 1.41, testRate);
    std::vector<double> energy;
    for (const float x : response) energy.push_back(std::pow(band[1].bandPass(band[0].bandPass(x)), 2.0));
    // Summing from the end in place makes `energy[i]` the energy still to come from sample i on.
    // That curve never rises, which the binary search below depends on.
    std::partial_sum(energy.rbegin(), energy.rend(), energy.rbegin());

    const auto reaches = [&energy](double db) {
        // With `std::greater` this finds the first sample where the remaining energy is no longer
        // above the threshold. The values are squares, hence db / 10: −35 dB is about 0.000316 of
        // the total.
        return std::ranges::lower_bound(energy, energy.front() * std::pow(10.0, db / 10.0), std::greater{});
    };
    // The 30 dB between the two crossings is doubled to give 60 dB. For a 2 s decay they lie 1 s
    // apart, 48000 samples, and 2 · 48000 / 48000 = 2.
    return 2.0 * static_cast<double>(reaches(-35.0) - reaches(-5.0)) / testRate;
}

TEST(Reverb, DecayIsTheMidBandReverbTime) {
    for (const ReverbMode model : models) {
        for (const float seconds : {1.0f, 2.0f, 4.0f, 8.0f}) {
            SpaceRig rig{with(reverbAlone(model), [seconds](auto& s) { s.decaySeconds = seconds; })};
            // At 1.2 times the decay the tail has fallen by about 72 dB, so cutting it off there
            // hardly bends the curve at −35 dB.
            const Signal response = rig.play(impulse(1.2 * seconds));
            EXPECT_NEAR((reverbTime(response, 500.0) + reverbTime(response, 1000.0)) / 2.0 / seconds, 1.0, 0.1);
        }
    }
}

TEST(Reverb, DampingTakesTheTrebleOutOfTheTail) {
    for (const ReverbMode model : models) {
        const auto trebleDb = [model](float damping) {
            SpaceRig rig{with(reverbAlone(model), [damping](auto& s) { s.damping = damping, s.decaySeconds = 2.0f; })};
            // The tone stops at 0.1 s, so this window hears only the tail, 0.9 to 1.1 s after the
            // input ended.
            return rmsDb(between(rig.play(joined({sine(6000.0, -12.0, 0.1), silence(1.1)})), 1.0, 1.2));
        };
        EXPECT_LT(trebleDb(0.7f), trebleDb(0.0f) - 15.0);
    }
}

TEST(Reverb, PredelayShiftsTheTailAndWidthZeroIsMono) {
    for (const ReverbMode model : models) {
        const auto responseAt = [model](float predelayMs) {
            return SpaceRig{with(reverbAlone(model),
                                 [predelayMs](auto& s) { s.predelayMs = predelayMs, s.chaos = 0.0f, s.width = 0.0f; })}
                .play(toAudio(impulse(0.4), silence(0.4)));
        };
        const Audio early = responseAt(10.0f);
        // 60 − 10 = 50 ms more predelay is 2400 samples at 48 kHz.
        EXPECT_NEAR(delayBetween(channelOf(early), channelOf(responseAt(60.0f)), 4800), 2400, 2);
        EXPECT_LT(residualDb(between(channelOf(early, 1), 0.01, 0.4), between(channelOf(early, 0), 0.01, 0.4)), -120.0);
    }
}

TEST(Reverb, LongestDecayStaysBoundedForAMinute) {
    for (const ReverbMode model : models) {
        SpaceRig rig{with(reverbAlone(model), [](auto& s) {
            s.decaySeconds = 20.0f, s.size = s.damping = 0.0f, s.scatter = 1.2f, s.shape = 5.0f;
            s.chaos = s.drip = s.tone = 1.0f;
        })};
        const Signal output = rig.play(joined({noise(-6.0, 30.0), silence(30.0)}));
        EXPECT_TRUE(allFinite(output));
        EXPECT_LT(peakDb(output), 24.0);
        // The window opens 29 s after the noise stops. At 60 dB in 20 s that is a fall of 87 dB,
        // so even a tail that began at the 24 dB ceiling would be down to −63 dB.
        EXPECT_LT(peakDb(between(output, 59.0, 60.0)), -60.0);
    }
}

TEST(Reverb, ChangingModelDoesNotClick) {
    // The input changes over at once, and a smeared trace of that edge comes through. Cutting a tail reads above 100.
    for (const int from : {0, 1})
        EXPECT_LT(SpaceRig{reverbAlone(models[from])}.kinkOnChangeTo(reverbAlone(models[1 - from])), 40.0);
}

TEST(Reverb, TheOldTailRingsOnAfterAChangeOfModelButNotAfterSwitchingOff) {
    for (const int from : {0, 1}) {
        SpaceRig steady{reverbAlone(models[from])}, changed{steady.settings}, interrupted{steady.settings};
        // All three rigs need the same history, as `steady` then serves as the reference for the
        // tail that `changed` should still have.
        for (SpaceRig* rig : {&steady, &changed, &interrupted}) rig->play(joined({speech(0.4), silence(0.1)}));

        changed.settings.reverbMode = models[1 - from];
        // The input is silent from the change on, so the new model has nothing to sound and all
        // that is heard is the old tail.
        EXPECT_LT(residualDb(changed.play(silence(0.5)), steady.play(silence(0.5))), -100.0);

        interrupted.settings.reverbOn = false;
        // What sounds during these 0.15 s isn't checked, which leaves room for a fade. After
        // switching on again the output must be exactly zero, with no remnant of the tail.
        interrupted.play(silence(0.15));
        interrupted.settings.reverbOn = true;
        EXPECT_TRUE(interrupted.play(silence(0.3)) == silence(0.3));
    }
}

TEST(Spring, ATankThatIsReplacedRingsOnUntilAThirdIsWanted) {
    SpaceRig rig{with(reverbAlone(ReverbMode::spring), [](auto& s) { s.decaySeconds = 20.0f; })};
    const double ringingDb = rmsDb(between(rig.play(joined({speech(0.4), silence(0.6)})), 0.6, 1.0));

    // Just over the border to the next stretch, then far beyond it.
    rig.settings.damping = 0.31f;
    // At 20 s for 60 dB the tail loses 3 dB a second, under 2 dB between the middles of the two
    // windows, so 6 dB leaves ample room. A tank cut short would fall far below that.
    EXPECT_NEAR(rmsDb(between(rig.play(silence(0.5)), 0.2, 0.5)), ringingDb, 6.0);
    rig.settings.damping = 0.6f;
    EXPECT_LT(rmsDb(between(rig.play(silence(0.5)), 0.4, 0.5)), -100.0);
}

TEST(Spring, LowPassStaysStableAtAnOutlandishRate) {
    // The coefficients round differently at each cutoff, so one stable design proves nothing about
    // its neighbours.
    for (double cutoffHz = 190.0; cutoffHz < 210.0; cutoffHz += 1.0) {
        ChebyshevLowPass filter;
        filter.designChebyshev({cutoffHz, cutoffHz, cutoffHz, cutoffHz}, 1234567.8);
        std::vector<Float4> response(400001, 0.0f);
        response.front() = 1.0f;
        filter.process(response);
        // The lanes share one cutoff, so lane 0 stands for all four. The last sample comes about
        // 0.32 s after the impulse, and a NaN fails as well because it compares false.
        ASSERT_LT(std::abs(lanesOf(response.back())[0]), 1e-3f) << cutoffHz;
    }
}

TEST(Spring, DispersionIsARowOfStretchedAllPassesWhileItsShapeMoves) {
    // One turn alone, turns in pairs, and an odd one left over; odd and even numbers of stages.
    for (const int stretch : {1, 2, 3, 4, 8}) {
        SCOPED_TRACE(stretch);
        DispersionCascade cascade;
        cascade.setUp({.stretch = stretch, .size = 1});

        // One size is twenty plain stages, rounded up to whole stretched ones. Each stage is
        // (A + G·z^−M + z^−2M) / (1 + G·z^−M + A·z^−2M), with w kept for 2M samples.
        const int stages = (20 + stretch - 1) / stretch;
        std::vector<std::vector<std::array<float, 4>>> w(stages);
        PerLane<float> a{}, g{};
        const auto tune = [&](double spread) {
            for (int k = 0; k < 4; ++k) {
                const double centreHz = 900.0 + 300.0 * k, q = spread + 0.01 * k;
                cascade.tune(k, centreHz, q, testRate);
                // q runs from 0.3 to about 0.66 here, which keeps this between 0 and 1 and the
                // poles inside the unit circle. A q of 0.3 gives 0.7 / 1.3, about 0.54.
                const double radiusSquared = (1.0 - q) / (1.0 + q);
                a[k] = static_cast<float>(radiusSquared);
                g[k] = static_cast<float>(-std::cos(pi * 2.0 * centreHz * stretch / testRate) * (1.0 + radiusSquared));
            }
        };
        const auto plain = [&](std::array<float, 4> x) {
            for (auto& history : w) {
                const std::size_t n = history.size();
                const auto back = [&](std::size_t samples) {
                    // Before enough samples have gone by the past counts as zero, like a freshly
                    // set up cascade.
                    return n >= samples ? history[n - samples] : std::array<float, 4>{};
                };
                const std::array<float, 4> w1 = back(stretch), w2 = back(2 * stretch);
                std::array<float, 4> now{};
                for (int k = 0; k < 4; ++k) {
                    // The order of operations and the brackets matter: float sums round
                    // differently when regrouped, and the comparison below is exact.
                    now[k] = x[k] - a[k] * w2[k] - g[k] * w1[k];
                    x[k] = a[k] * now[k] + (g[k] * w1[k] + w2[k]);
                }
                history.push_back(now);
            }
            return x;
        };

        const Signal input = noise(-6.0, 0.1);
        std::size_t played = 0;
        for (const int length : {37, 256, 1, 100, 256, 64}) {
            // Retuning between runs changes the coefficients while w carries over, so both sides
            // must go on from the same stored state.
            tune(0.3 + 0.05 * static_cast<double>(played) / 100.0);
            std::vector<Float4> run;
            std::vector<std::array<float, 4>> expected;
            for (int i = 0; i < length; ++i, ++played) {
                const float x = input[played];
                // Four different inputs, so that lanes mixed up with one another would show.
                const std::array<float, 4> in{x, -x, 0.5f * x, x * x};
                run.push_back(load4(in.data()));
                expected.push_back(plain(in));
            }
            cascade.process(run);
            for (int i = 0; i < length; ++i) ASSERT_EQ(lanesOf(run[i]), expected[i]) << played;
        }
    }
}

TEST(Spring, DripAnswersOnlyALoudOnset) {
    const auto dripDb = [](double levelDb) {
        const Signal tone = sine(300.0, levelDb, 0.5);
        const auto dry = reverbAlone(ReverbMode::spring);
        return residualDb(SpaceRig{with(dry, [](auto& s) { s.drip = 1.0f; })}.play(tone), SpaceRig{dry}.play(tone));
    };
    EXPECT_GT(dripDb(-12.0), -60.0);
    // −200 dB is far below the rounding of a float, so the quiet tone must come out practically
    // the same with drip as without.
    EXPECT_LT(dripDb(-46.0), -200.0);
}

TEST(Predelay, AtRestReadsAsTheCubicOfEachSampleAlone) {
    Predelay predelay;
    predelay.prepare(testRate);
    predelay.aimAt(3.3);
    // Snapping puts the delay at its target at once. A delay still gliding would not match the
    // fixed one of the reference.
    predelay.snap();
    DelayLine plain;
    plain.prepare(4096);
    // 158.4 samples, a fraction that makes the cubic interpolation count.
    const double delay = 3.3 * testRate / 1000.0;

    Signal input = noise(-6.0, 0.5);
    input[1000] = std::numeric_limits<float>::quiet_NaN();
    Predelay::Chunk chunk;
    // The sizes go 1, 8, 57, 149, 40 and so on, never above 251. `start` moves on by the old size
    // before the next one is worked out.
    for (int start = 0, size = 1; start + size <= static_cast<int>(input.size());
         start += size, size = size * 7 % 251 + 1) {
        float* channels[] = {input.data() + start};
        predelay.process(Block{channels, 1, size}, chunk);
        for (int i = 0; i < size; ++i) {
            // The reference takes the NaN as zero, so `Predelay` must do the same and keep it out
            // of the neighbouring samples that the cubic blends.
            plain.push(finiteOr(input[start + i], 0.0f));
            const float expected = plain.readCubic(delay);
            ASSERT_EQ(chunk[0][i], expected) << start + i;
            ASSERT_EQ(chunk[1][i], expected) << start + i;
        }
    }
}

TEST(Space, ReportsItsTail) {
    struct Case {
        SpaceSettings settings;
        float seconds;
    };
    // Feedback of 1.0 still gives a finite 30 s, while 1.2 reports infinity. `EXPECT_FLOAT_EQ`
    // accepts two equal infinities, where a difference between them would be NaN.
    for (const auto& [settings, seconds] : {
             Case{{.delayOn = false, .reverbMix = 0.0f}, 0.0f},
             Case{{.feedback = 0.0f, .reverbOn = false}, 0.75f},
             Case{{.feedback = 0.1f, .mode = DelayMode::reverse, .reverbOn = false}, 2.25f},
             Case{{.delayMix = 0.0f, .feedback = 1.2f, .size = 1.0f, .decaySeconds = 2.0f}, 2.72f},
             Case{{.feedback = 1.0f, .driveDb = 6.0f, .division = 13}, 30.0f},
             Case{{.feedback = 1.2f}, std::numeric_limits<float>::infinity()},
         })
        EXPECT_FLOAT_EQ(static_cast<float>(SpaceEngine::tailSeconds(settings, 120.0)), seconds);
}

} // namespace
} // namespace tarnovela::test
