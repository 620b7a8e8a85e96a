#include "DSP/Lfo.h"
#include "EffectRig.h"

namespace tarnovela::test {
namespace {

using namespace dsp;

int loudestSample(Samples signal) {
    return static_cast<int>(std::ranges::max_element(signal, {}, [](float x) { return std::abs(x); }) - signal.begin());
}

/// How like `pattern` the best-matching stretch of `signal` is, from 0 to 1.
double likeness(Samples signal, const Signal& pattern) {
    const auto dot = [](Samples a, Samples b) { return std::inner_product(b.begin(), b.end(), a.begin(), 0.0); };
    double best = 0.0;
    for (std::size_t at = 0; at + pattern.size() <= signal.size(); ++at)
        best = std::max(best, dot(signal.subspan(at), pattern));
    return best / std::sqrt(dot(signal, signal) * dot(pattern, pattern));
}

/// 30 ms that sweep up, which sound unlike themselves played backwards.
Signal risingChirp() {
    Signal rising = silence(0.03);
    for (std::size_t i = 0; i < rising.size(); ++i) {
        const double t = static_cast<double>(i) / testRate;
        rising[i] = static_cast<float>(0.1 * std::sin(pi * t / 0.03) * std::sin(twoPi * (500.0 + 30000.0 * t) * t));
    }
    return rising;
}

TEST(TapeWobble, TurnsAndWandersBitForBitAsOneSineAndOneNoiseEach) {
    constexpr std::array<TapeWobble::Setup, 2> setups{{{0.61, 0.25, 1.0, 108}, {7.9, 0.37, 12.0, 215}}};
    constexpr double rate = 44100.0;
    TapeWobble wobble;
    wobble.prepare(setups, rate);
    std::array<RotatingSine, 2> sines;
    std::array<SlowNoise, 2> noises;
    for (int lane = 0; lane < 2; ++lane) noises[lane].prepare(setups[lane].seed, setups[lane].noiseHz, rate);
    const auto start = [&] {
        for (int lane = 0; lane < 2; ++lane) {
            sines[lane].start({setups[lane].startPhase, setups[lane].rateHz / rate});
            noises[lane].reset();
        }
    };
    start();
    // Past several wraps of both phases, and again after a reset.
    for (int i = 0; i < 200000; ++i) {
        if (i == 150000) wobble.reset(), start();
        const auto [wow, flutter] = lanesOf(wobble.next({0.7, 0.6}, {0.3, 0.4}));
        ASSERT_EQ(wow, 0.7 * sines[0].next() + 0.3 * static_cast<float>(noises[0].next())) << i;
        ASSERT_EQ(flutter, 0.6 * sines[1].next() + 0.4 * static_cast<float>(noises[1].next())) << i;
    }
}

TEST(Tape, TakesUpRecordingAgainAfterSilenceAllTheWayRound) {
    constexpr int length = 64;
    Tape tape;
    tape.prepare(length);
    tape.reset(0.01);
    const SincInterpolator sinc;
    // Every sample of both tracks, read where it was recorded.
    const auto heard = [&] {
        Signal samples;
        for (int back = 20; back < length + 20; ++back)
            for (const auto track : {Tape::Track::main, Tape::Track::reversedRepeats})
                samples.push_back(
                    static_cast<float>(tape.read(track, {static_cast<double>(tape.newestSample() - back), 1.0}, sinc)));
        return samples;
    };
    const auto play = [&](int samples, double value) {
        for (int i = 0; i < samples; ++i) {
            tape.advance(0.01);
            tape.record(value, -value);
        }
    };

    play(2 * length, 0.5);
    // One sample short of silence all the way round, then all of it, then well beyond.
    play(length - 1, 0.0);
    EXPECT_NE(std::ranges::count(heard(), 0.0f), 2 * length);
    play(1, 0.0);
    EXPECT_EQ(std::ranges::count(heard(), 0.0f), 2 * length);
    play(3 * length, 0.0);
    EXPECT_EQ(std::ranges::count(heard(), 0.0f), 2 * length);
    play(length, 0.25);
    const Signal after = heard();
    EXPECT_EQ(std::ranges::count(after, 0.0f), 0);
    EXPECT_NEAR(after[2 * 30], 0.25f, 1e-6f);
    EXPECT_NEAR(after[2 * 30 + 1], -0.25f, 1e-6f);
}

TEST(TapeHeads, MoveAgainWhenANewModeStartsAfterRestingInTheNormalMode) {
    constexpr double rate = 48000.0, speed = 1.0 / 4800.0;
    constexpr int fadeSamples = 1920; // The longest fade, which a change of mode takes.
    const TapeCursor start{};
    TapeHeads heads;
    heads.prepare(rate);
    heads.reset(DelayMode::normal, speed, start);
    struct Seen {
        float gain;
        double offset;
    };
    const auto run = [&](int samples) {
        for (int i = 0; i < samples; ++i) heads.updateHeads(TapeHeads::Grid::none, speed, start);
        std::vector<Seen> seen;
        heads.forEachActive(0, [&](float gain, double offset, TapeCursor&) { seen.push_back({gain, offset}); });
        return seen;
    };
    const auto expectOnlyTheForwardHead = [](const std::vector<Seen>& seen) {
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].gain, 1.0f);
        EXPECT_EQ(seen[0].offset, 1.0);
    };
    const auto expectReverseHeadFadingIn = [&](const std::vector<Seen>& seen, int samples) {
        // Only a reverse head is anywhere but one delay length behind the record head.
        const auto reverse = std::ranges::find_if(seen, [](const Seen& head) { return head.offset != 1.0; });
        ASSERT_NE(reverse, seen.end());
        const double root = std::sin(pi / 2.0 * samples / fadeSamples);
        EXPECT_NEAR(reverse->gain, root * root, 1e-6);
        EXPECT_NEAR(reverse->offset, (56.0 + 2.0 * samples) * speed, 1e-12);
    };

    expectOnlyTheForwardHead(run(1000));
    heads.changeMode(DelayMode::reverse, speed, start);
    const std::vector<Seen> halfWay = run(fadeSamples / 2);
    ASSERT_EQ(halfWay.size(), 2u);
    EXPECT_NEAR(halfWay[0].gain, 0.5f, 1e-6);
    EXPECT_EQ(halfWay[0].offset, 1.0);
    expectReverseHeadFadingIn(halfWay, fadeSamples / 2);

    heads.changeMode(DelayMode::normal, speed, start);
    expectOnlyTheForwardHead(run(fadeSamples + 1000));
    // The heads have rested for a while, and a new start must set them going again.
    heads.changeMode(DelayMode::backAndForth, speed, start);
    expectReverseHeadFadingIn(run(100), 100);
}

TEST(TapeDelay, FirstEchoArrivesOnTime) {
    struct Case {
        bool sync;
        int division;
        double timeMs, bpm, seconds;
    };
    for (const Case c : {Case{false, 0, 3, 120, 0.01}, Case{false, 0, 10, 120, 0.01},
                         Case{false, 0, 333.3, 120, 0.3333}, Case{false, 0, 5000, 120, 5}, Case{true, 6, 0, 120, 0.375},
                         Case{true, 7, 0, 100, 0.4}, Case{true, 13, 0, 20, 5}, Case{true, 8, 0, 0, 0.5}}) {
        SpaceRig rig{with(cleanEcho, [&c](auto& s) { s.sync = c.sync, s.division = c.division, s.timeMs = c.timeMs; })};
        rig.song.bpm = c.bpm; // Heard with the first block, to which the tape has no need to glide.
        EXPECT_NEAR(loudestSample(rig.play(scaled(impulse(c.seconds + 0.1), -12.0))), c.seconds * testRate, 4.0);
    }
}

TEST(TapeDelay, PingPongAlternatesAndFallsByTheFeedback) {
    SpaceRig rig{with(cleanEcho, [](auto& s) { s.stereo = DelayStereo::pingPong, s.feedback = 0.5f; })};
    const Audio output = rig.play(toAudio(silence(2.0), joined({sine(1000.0, -20.0, 0.1), silence(1.9)})));
    for (int repeat = 1; repeat <= 4; ++repeat) {
        const auto levelDb = [&](int channel) {
            return peakDb(between(channelOf(output, channel), repeat * 0.4 + 0.02, repeat * 0.4 + 0.08));
        };
        EXPECT_NEAR(levelDb((repeat + 1) % 2), -20.0 - 6.02 * repeat, 0.3);
        EXPECT_LT(levelDb(repeat % 2), -100.0);
    }
}

TEST(TapeDelay, ReverseModesPlayBackwards) {
    const Signal rising = risingChirp();
    const Signal falling{rising.rbegin(), rising.rend()};

    struct Case {
        DelayMode mode;
        double seconds;
        bool backwards;
    };
    for (const Case c : {Case{DelayMode::backAndForth, 0.3, true}, Case{DelayMode::backAndForth, 0.5, false},
                         Case{DelayMode::backAndForth, 0.7, true}, Case{DelayMode::reverse, 0.7, true},
                         Case{DelayMode::reverse, 1.1, true}, Case{DelayMode::reverse, 1.5, true}}) {
        SpaceRig rig{with(cleanEcho, [&c](auto& s) { s.mode = c.mode, s.feedback = 0.7f; })};
        const Signal output = rig.play(joined({silence(0.085), rising, silence(1.5)}));
        const Samples repeat = between(output, c.seconds - 0.04, c.seconds + 0.04);
        EXPECT_GT(likeness(repeat, c.backwards ? falling : rising), 0.95) << c.seconds;
        EXPECT_LT(likeness(repeat, c.backwards ? rising : falling), 0.3) << c.seconds;
    }
}

// A host whose position stands still never brings the next beat. A synced head that waits for it at a long delay runs
// on past the oldest sample on the tape, and held there it plays the oldest stretch forwards: a reverse delay that
// feeds nothing back would then give the chirp forwards as well as backwards.
TEST(TapeDelay, AReverseHeadThatMissesItsBeatsRestartsAtTheEndOfTheTape) {
    const Signal rising = risingChirp();
    const Signal falling{rising.rbegin(), rising.rend()};
    SpaceRig rig{with(cleanEcho, [](auto& s) { s.mode = DelayMode::reverse, s.sync = true, s.division = 13; })};
    rig.song.bpm = 96.0; // 2/1 is 5 s, and a head notices a missed beat only 12.5 s behind, beyond the tape's end.
    const Signal input = joined({silence(1.0), rising, silence(13.0)});
    Signal output;
    constexpr std::ptrdiff_t blockSize = 512;
    for (auto from = input.begin(); from < input.end(); from += std::min(blockSize, input.end() - from)) {
        rig.song.samplePosition = 0;
        const Signal block = rig.play(Signal{from, from + std::min(blockSize, input.end() - from)});
        output.insert(output.end(), block.begin(), block.end());
    }
    // Nearly all that is heard is the chirp backwards.
    const Samples echoes = between(output, 1.1, 14.0);
    EXPECT_GT(likeness(echoes, falling), 0.95);
    EXPECT_LT(likeness(echoes, rising), 0.3);
}

TEST(TapeDelay, ReverseHeadsFollowTheBeatDuringACountInAsInTheSong) {
    const Signal voice = speech(3.0);
    for (const DelayMode mode : {DelayMode::backAndForth, DelayMode::reverse}) {
        const auto playedFrom = [&](double seconds) {
            SpaceRig rig{with(cleanEcho, [mode](auto& s) { s.mode = mode, s.sync = true, s.division = 8; })};
            rig.song.samplePosition = samplesIn(seconds);
            return rig.play(voice);
        };
        const Signal inSong = playedFrom(4.0);
        EXPECT_TRUE(playedFrom(-4.0) == inSong);
        EXPECT_GT(residualDb(playedFrom(4.1), inSong), -6.0);
    }
}

TEST(TapeDelay, ChangingModeDoesNotClick) {
    const auto inMode = [](DelayMode mode) {
        return with(cleanEcho, [mode](auto& s) { s.mode = mode, s.feedback = 0.5f; });
    };
    constexpr std::array modes{DelayMode::normal, DelayMode::backAndForth, DelayMode::reverse};
    for (const DelayMode from : modes) {
        for (const DelayMode to : modes) {
            if (to == from) continue;
            EXPECT_LT(SpaceRig{inMode(from)}.kinkOnChangeTo(inMode(to)), 10.0);
        }
    }
}

TEST(TapeDelay, ANewTimeBendsThePitchOfWhatIsOnTheTape) {
    SpaceRig rig{with(cleanEcho, [](auto& s) { s.timeMs = 4000.0; })};
    rig.play(sine(500.0, -20.0, 4.0));
    rig.settings.timeMs = 2000.0;
    EXPECT_NEAR(toneDb(between(rig.play(silence(1.5)), 1.2, 1.5), 1000.0), -20.0, 0.3);
}

TEST(TapeDelay, DuckingFollowsTheInputLevel) {
    for (const auto& [inputDb, changeDb] : {std::pair{-45.0, 0.0}, std::pair{-6.0, -24.0}}) {
        const Signal tone = sine(1000.0, inputDb, 1.0);
        const auto echoDb = [&tone](float ducking) {
            return rmsDb(
                between(SpaceRig{with(cleanEcho, [=](auto& s) { s.ducking = ducking; })}.play(tone), 0.5, 1.0));
        };
        EXPECT_NEAR(echoDb(1.0f) - echoDb(0.0f), changeDb, 0.1);
    }
}

TEST(TapeDelay, ComesBackFromRestingOffAsIfNewAndAtAnyBlockSize) {
    // While off, the controls that are turned glide on unheard, and the filters must be ready for where they stop.
    const SpaceSettings before{.delayMix = 0.5f, .wow = 0.0f, .flutter = 0.0f, .reverbOn = false};
    const SpaceSettings after =
        with(before, [](auto& s) { s.delayMix = 0.8f, s.hiCutHz = 1500.0f, s.age = 1.0f, s.sync = false; });
    const Signal voice = speech(1.0);
    const auto onOffOn = [&](int blockSize) {
        SpaceRig rig{before};
        rig.play(voice, blockSize);
        rig.settings.delayOn = false;
        rig.play(voice, blockSize);
        rig.settings = with(after, [](auto& s) { s.delayOn = false; });
        rig.play(silence(4.0), blockSize);
        rig.settings.delayOn = true;
        return rig.play(voice, blockSize);
    };
    const Signal expected = onOffOn(8192);
    const Signal fresh = SpaceRig{after}.play(joined({silence(2.0), voice}));
    // Once it has faded in. What is left is what the filters held when it went off.
    EXPECT_LT(residualDb(between(expected, 0.3, 1.0), between(fresh, 2.3, 3.0)), -70.0);
    for (const int blockSize : {1, 37}) EXPECT_TRUE(onOffOn(blockSize) == expected) << blockSize;
}

// The repeats are finished a few samples after the heads have read, unless a head comes so close to the record head
// that it would read what is still unfinished: at a very low rate the shortest delay is a dozen samples.
TEST(TapeDelay, SoundsTheSameAtAnyBlockSizeWhenTheHeadsReadJustBehindTheRecordHead) {
    constexpr double lowRate = 1234.5678;
    const Signal input = noise(-12.0, 2.0, lowRate);
    for (const DelayMode mode : {DelayMode::normal, DelayMode::reverse}) {
        const auto play = [&](int blockSize) {
            const SpaceSettings settings = with(cleanEcho, [mode](auto& s) {
                s.mode = mode, s.sync = false, s.timeMs = 10, s.feedback = 0.7f, s.delayMix = 0.5f;
            });
            return SpaceRig{settings, lowRate}.play(input, blockSize);
        };
        const Signal expected = play(1);
        EXPECT_GT(residualDb(expected, input), -20.0);
        EXPECT_TRUE(play(8192) == expected) << static_cast<int>(mode);
    }
}

TEST(TapeDelay, ANonFiniteInputSampleSpoilsNoRepeat) {
    // Echoes at 400 ms that fall by the feedback, with a tone ringing through them.
    SpaceSettings settings = with(cleanEcho, [](auto& s) { s.feedback = 0.7f, s.delayMix = 0.5f; });
    const Signal clean = joined({sine(440.0, -12.0, 0.5), silence(2.0)});
    Signal spoiled = clean;
    const std::array broken{4800, 9000};
    spoiled[broken[0]] = std::numeric_limits<float>::quiet_NaN();
    spoiled[broken[1]] = std::numeric_limits<float>::infinity();

    Signal expected = SpaceRig{settings}.play(clean), output = SpaceRig{settings}.play(spoiled);
    for (const int at : broken) output[at] = expected[at] = 0.0f;
    ASSERT_TRUE(allFinite(output));
    // A few samples of each repeat are lost around the broken ones, and no more.
    for (double start = 0.5; start < 2.4; start += 0.4)
        EXPECT_NEAR(rmsDb(between(output, start, start + 0.4)), rmsDb(between(expected, start, start + 0.4)), 0.5)
            << start;
}

TEST(TapeDelay, RunawayFeedbackStaysBoundedForAMinute) {
    for (const auto& [driveDb, mode] : {std::pair{-18.0f, DelayMode::normal}, std::pair{0.0f, DelayMode::reverse},
                                        std::pair{18.0f, DelayMode::backAndForth}}) {
        SpaceRig rig{cleanEcho};
        rig.settings.feedback = 1.2f;
        rig.settings.age = rig.settings.wow = rig.settings.flutter = 1.0f;
        rig.settings.timeMs = 30.0;
        rig.settings.driveDb = driveDb;
        rig.settings.mode = mode;
        const Audio output = rig.play(toAudio(noise(0.0, 60.0), 1));
        EXPECT_TRUE(allFinite(output));
        EXPECT_LT(peakDb(channelOf(output)), std::max(-driveDb, 0.0f) + 0.01) << "the tape's saturation is the ceiling";
    }
}

} // namespace
} // namespace tarnovela::test
