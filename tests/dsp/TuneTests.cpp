/*
 * Checks pitch correction from end to end: synthetic vowels, speech, noise and MIDI go through a
 * `TuneEngine`, and the tests measure the pitch, level, delay and smoothness of what comes out.
 * The `Tune` wrapper lets `runThrough` drive the engine block by block and hands it the waiting
 * MIDI. Engine state lives on between plays, so a test can change `engine->settings` halfway and
 * watch the transition. Besides the audio, the engine queues pitch frames, which tests drain to
 * see what was heard and which note was aimed at.
 */
#include "DSP/Tune/TuneEngine.h"
#include "DSP/Tune/TuneScales.h"
#include "dsp/RunThrough.h"
#include "support/Singing.h"

#include <gtest/gtest.h>

namespace tarnovela::test {
namespace {

using dsp::PitchFrame;
using dsp::TuneEngine;
using dsp::TuneSettings;
using juce::MidiMessage;

constexpr int studio = TuneSettings::studioMode, live = TuneSettings::liveMode;
// These numbers index the engine's list of scales, and the target cases below hold only while they
// point at the same entries.
constexpr int major = 1, minorPentatonic = 6, custom = dsp::TuneScales::custom;
// Pitches here are MIDI note numbers with fractions, so a hundredth of a semitone is 0.01.
constexpr double cent = 0.01;

struct Tune {
    explicit Tune(const TuneSettings& settings, double sampleRate = testRate) {
        // The settings go in before `prepare`, because the latency test reads the figure for its
        // mode before any block has been played.
        engine->settings = settings;
        engine->prepare(sampleRate, 512, 2);
    }

    void process(Audio& block) {
        engine->process(block, &midi);
        // Without this the same events would be sent again with the next block.
        midi.clear();
    }

    // Both channels get the input and the right one is returned. Calling it again continues from
    // where the last call stopped.
    Signal play(const Signal& input, int blockSize = 256) { return runThrough(*this, input, blockSize); }

    // Empties the queue: 5000 places are more than the 4095 frames it holds, so one call gets them
    // all. It can be const because the frames are taken from behind the `engine` pointer.
    std::vector<PitchFrame> takeFrames() const {
        std::vector<PitchFrame> frames(5000);
        frames.resize(engine->tracker.popFrames(frames.data(), static_cast<int>(frames.size())));
        return frames;
    }

    std::unique_ptr<TuneEngine> engine = std::make_unique<TuneEngine>();
    juce::MidiBuffer midi; ///< For the next block.
};

Signal sung(double pitch, double seconds, double sampleRate = testRate) {
    return vowel(hzOfPitch(pitch), seconds, sampleRate);
}

TEST(Tune, PutsAVowelOnItsNoteAtItsLevel) {
    for (const double rate : {44100.0, 48000.0, 96000.0}) {
        // Every pitch lies 35 cents from its nearest note, some above and some below, so both
        // directions of correction are covered: 41.65 goes up to 42 and 42.35 down to 42.
        for (const double pitch : {41.65, 42.35, 49.65, 57.35, 69.35, 80.65}) {
            const Signal input = sung(pitch, 1.5, rate);
            for (const int mode : {studio, live}) {
                SCOPED_TRACE(testing::Message() << "pitch " << pitch << " at " << rate << " Hz in mode " << mode);
                const Signal output = Tune{{.on = true, .retuneMs = 0, .mode = mode}, rate}.play(input);
                // The first 0.3 s are left out, so that the latency and the start of tracking
                // don't blur the measurement.
                const Samples settled = between(output, 0.3, 1.5, rate);
                EXPECT_NEAR(measuredPitch(settled, rate), std::round(pitch), 0.1 * cent);
                EXPECT_NEAR(rmsDb(settled), rmsDb(input), 0.3);
            }
        }
    }
}

// The expected value is the pitch measured in the output, not the note chosen, so a partial amount
// or the limit on the shift shows up as a fraction.
TEST(Tune, ChoosesTheTargetFromScaleBypassAndHeldNotes) {
    struct Case {
        const char* name;
        TuneSettings settings;
        std::vector<int> held;
        double pitch, expected;
    };
    // Some expected values worked out: key 11 with the minor pentatonic allows 59 and 62 around
    // 60.7, and 62 is nearer, 1.3 against 1.7. A mask of 1 << 9 leaves only A, so 59.2 goes to 57.
    // A held 45 is more than five semitones below 60.3, which stops at 55.3. Half the amount
    // covers 0.2 of the 0.4 down to 60.
    const Case cases[] = {
        {"chromatic", {}, {}, 60.7, 61},
        {"C major has no C sharp", {.scale = major}, {}, 60.7, 60},
        {"D major has no C", {.key = 2, .scale = major}, {}, 59.9, 59},
        {"a key that wraps", {.key = 11, .scale = minorPentatonic}, {}, 60.7, 62},
        {"custom ignores the key", {.key = 3, .scale = custom, .customMask = 1 << 9}, {}, 59.2, 57},
        {"no note allowed", {.scale = custom, .customMask = 0}, {}, 60.3, 60.3},
        {"bypassed, though outside the scale", {.scale = major, .bypassMask = 1 << 1}, {}, 60.7, 60.7},
        {"next to a bypassed note", {.bypassMask = 1 << 1}, {}, 60.3, 60},
        {"MIDI off", {}, {57}, 68.3, 68},
        {"MIDI with nothing held", {.scale = major, .midiMode = 1}, {}, 60.7, 60},
        {"MIDI in any octave, even bypassed", {.bypassMask = 1 << 9, .midiMode = 1}, {57}, 68.3, 69},
        {"MIDI as played", {.midiMode = 1, .midiPlayedOctave = true}, {48, 63}, 60.3, 63},
        {"five semitones at most", {.midiMode = 1, .midiPlayedOctave = true}, {45}, 60.3, 55.3},
        {"half the amount", {.amount = 0.5f}, {}, 60.4, 60.2},
        {"inside the flex width", {.flexCents = 50}, {}, 60.4, 60.4},
        {"beyond twice the flex width", {.scale = major, .flexCents = 30}, {}, 60.8, 60},
        {"another reference", {.referenceHz = 432}, {}, 69, pitchOfHz(432)},
    };
    // Each case is copied, since `on` and `mode` are overwritten for every run.
    for (auto [name, settings, held, pitch, expected] : cases) {
        for (const int mode : {studio, live}) {
            settings.on = true;
            settings.mode = mode;
            Tune tune{settings};
            // The notes arrive at the first sample of the first block and are never released, so
            // they are held throughout.
            for (const int note : held) tune.midi.addEvent(MidiMessage::noteOn(1, note, 1.0f), 0);
            const Signal output = tune.play(sung(pitch, 1.0));
            EXPECT_NEAR(measuredPitch(between(output, 0.5, 1.0)), expected, cent) << name << " in mode " << mode;
        }
    }
}

TEST(Tune, CountsHeldNotesOnAllChannels) {
    Tune tune{{}};
    const auto heldAfter = [&](const MidiMessage& message) {
        // The message goes straight to the engine with no audio played, so the held notes must be
        // up to date as soon as the call returns.
        tune.engine->handleMidi(message.getRawData(), message.getRawDataSize());
        std::vector<int> notes;
        for (int note = 0; note < 128; ++note)
            if (tune.engine->heldForEditor.load().contains(note)) notes.push_back(note);
        return notes;
    };
    // A release without a press must not take the count below zero, or the next press would go
    // unnoticed.
    EXPECT_TRUE(heldAfter(MidiMessage::noteOff(1, 57)).empty());
    EXPECT_EQ(heldAfter(MidiMessage::noteOn(1, 57, 1.0f)), std::vector{57});
    EXPECT_EQ(heldAfter(MidiMessage::noteOn(2, 57, 1.0f)), std::vector{57});
    EXPECT_EQ(heldAfter(MidiMessage::noteOn(1, 127, 1.0f)), (std::vector{57, 127}));
    // Note 57 was pressed on two channels, so one release leaves it held.
    EXPECT_EQ(heldAfter(MidiMessage::noteOff(1, 57)), (std::vector{57, 127}));
    // A note-on with velocity zero is a release. It arrives on channel 1 again, yet ends the press
    // from channel 2: presses are counted per note, not per channel.
    EXPECT_EQ(heldAfter(MidiMessage::noteOn(1, 57, 0.0f)), std::vector{127});
    EXPECT_EQ(heldAfter(MidiMessage::controllerEvent(1, 64, 0)), std::vector{127});
    // The channel doesn't matter here either, as note 127 was pressed on channel 1.
    EXPECT_TRUE(heldAfter(MidiMessage::allNotesOff(5)).empty());
}

TEST(Tune, SoundsTheSameForAnyBlockSizeWithMidiInsideABlock) {
    const Signal input = speech(2.0);
    for (const int mode : {studio, live}) {
        const auto render = [&](int blockSize) {
            constexpr int noteOnSample = 40001;
            Tune tune{{.on = true, .midiMode = 1, .mode = mode}};
            return channelOf(inBlocks(toAudio(input), blockSize, [&](Audio& block, int start) {
                // Picks the block that contains the note. With blocks of 7 it starts at 39998 and
                // the note sits 3 samples in; with blocks of 30000 it starts at 30000 and the
                // offset is 10001.
                if (start == noteOnSample / blockSize * blockSize)
                    tune.midi.addEvent(MidiMessage::noteOn(1, 57, 1.0f), noteOnSample - start);
                tune.process(block);
            }));
        };
        EXPECT_TRUE(render(7) == render(30000)) << "mode " << mode;
    }
}

TEST(Tune, RetunesInTheSetTimeAndHumanizeSlowsAHeldNote) {
    struct Case {
        float retuneMs, humanize;
        double seconds;
    };
    for (const auto [retuneMs, humanize, seconds] : {Case{100, 0, 0.1}, Case{100, 0.5f, 0.3}}) {
        // With no amount the first pass tracks the voice but leaves its pitch alone, so raising it
        // to 1 later starts the glide from zero.
        Tune tune{{.on = true, .amount = 0, .retuneMs = retuneMs, .humanize = humanize}};
        const Signal input = vowel(225.0, 0.8); // Whole periods, so that it repeats without a seam.
        tune.play(input);
        // Throws away the frames of the first pass, so that index 0 below is the first frame after
        // the change.
        tune.takeFrames();
        tune.engine->settings.amount = 1;
        tune.play(input);

        // Frames come 200 a second, so 0.1 s is 20 frames and the one wanted has index 19.
        const PitchFrame frame = tune.takeFrames().at(samplesIn(seconds, 200.0) - 1);
        // The shift made so far over the whole shift, from about 57.39 to 57. Both are negative,
        // so the ratio is positive, and the set time is the one in which it reaches 95 percent.
        EXPECT_NEAR((frame.outputPitch - frame.inputPitch) / (57.0 - pitchOfHz(225.0)), 0.95, 0.005) << seconds;
    }
}

TEST(Tune, DelaysByTheLatencyItReports) {
    struct Case {
        double rate;
        int mode, latency;
    };
    for (const auto [rate, mode, latency] :
         {Case{44100, studio, 2147}, Case{48000, studio, 2337}, Case{96000, studio, 4671}, Case{44100, live, 123},
          Case{48000, live, 134}, Case{96000, live, 269}}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz in mode " << mode);
        // Different signals on the two channels, so that a swap or a leak from the loud one into
        // the quiet one would show.
        const Signal left = speech(1.5, rate), right = noise(-60, 1.5, rate);
        Tune off{{.mode = mode}, rate};
        EXPECT_EQ(off.engine->latency.load(), latency);
        // Switched off, the engine must be a pure delay, equal to the last bit. Switched on with
        // no amount it may round, hence the −120 dB below.
        EXPECT_TRUE(off.play(left) == delayed(left, latency));

        Tune on{{.on = true, .amount = 0, .mode = mode}, rate};
        const Audio output = runThrough(on, toAudio(left, right));
        EXPECT_LT(residualDb(channelOf(output, 0), delayed(left, latency)), -120.0);
        EXPECT_LT(residualDb(channelOf(output, 1), delayed(right, latency)), -120.0);
    }
}

TEST(Tune, ChangesModeAndSwitchesWithoutAClick) {
    const Signal input = sine(225.0, -6, 0.2); // Whole periods, so that it repeats without a seam.
    Tune tune{{}};
    Signal output = tune.play(input);
    for (const auto& [on, mode] :
         {std::pair{true, studio}, {true, live}, {false, live}, {true, live}, {true, studio}, {false, studio}}) {
        tune.engine->settings = {.on = on, .mode = mode};
        output = joined({output, tune.play(input)});
        // The latency follows the mode even while the effect is off, so switching on and off
        // doesn't move the sound in time.
        EXPECT_EQ(tune.engine->latency.load(), mode == live ? 134 : 2337);
        EXPECT_EQ(tune.engine->active.load(), on);
    }
    // A click is a jump between neighbouring samples. The steepest step of the sine itself is the
    // measure, with a tenth allowed on top.
    EXPECT_LT(largestStep(output), 1.1 * largestStep(input));
}

TEST(Tune, StudioMovesFormantsWithoutThePitch) {
    // 110 Hz, already exactly on a note, so any change of pitch could only come from moving the
    // formants.
    const double hz = hzOfPitch(45);
    const Signal input = vowel(hz, 1.0);
    for (const float semitones : {-3.0f, 3.0f}) {
        const Signal output = Tune{{.on = true, .formantSemitones = semitones}}.play(input);
        const Samples settled = between(output, 0.3, 1.0);
        EXPECT_NEAR(measuredFormantShift(settled, hz), semitones, 0.3);
        EXPECT_NEAR(measuredPitch(settled), 45, cent);
    }
}

TEST(Tune, HearsTheKeyOfASungScaleAndNoneInSilenceOrNoise) {
    struct Case {
        std::vector<int> notes;
        int tonic;
        bool minor;
    };
    // The tonic opens and closes each scale and so gets twice the time of the other notes. The
    // third scale has the raised seventh, 68, which C major lacks.
    for (const auto& [notes, tonic, minor] :
         {Case{{60, 62, 64, 65, 67, 69, 71, 72}, 0, false}, Case{{51, 53, 55, 56, 58, 60, 62, 63}, 3, false},
          Case{{57, 59, 60, 62, 64, 65, 68, 69}, 9, true}}) {
        Tune tune{{.on = true}};
        // The same engine sings next, so whatever silence or noise left in the chroma would also
        // count towards the key.
        tune.play(joined({silence(2.0), noise(-12, 2.0)}));
        EXPECT_EQ(tune.engine->tracker.chroma(), dsp::Chroma{});
        EXPECT_FALSE(tune.engine->tracker.estimateKey());

        // 20 cents sharp, which is still nearest to the intended note.
        for (const int note : notes) tune.play(sung(note + 0.2, 0.3));
        const auto key = tune.engine->tracker.estimateKey();
        ASSERT_TRUE(key);
        EXPECT_EQ(key->tonic, tonic);
        EXPECT_EQ(key->minor, minor);
        EXPECT_GT(key->strength, 0.3f);
    }
}

TEST(Tune, QueuesAFrameEveryFiveMillisecondsAndDropsTheNewestWhenFull) {
    Tune tune{{.on = true}};
    // 21.5 s give about 4300 frames, more than the queue holds.
    tune.play(joined({sung(57.3, 0.5), silence(21.0)}));
    const std::vector<PitchFrame> frames = tune.takeFrames();
    ASSERT_EQ(frames.size(), 4095u);

    // Frame 50 falls about 0.25 s in, well within the vowel. Finding it in its place shows that
    // the oldest frames were kept.
    const PitchFrame& voiced = frames[50];
    EXPECT_TRUE(voiced.voiced);
    EXPECT_NEAR(voiced.inputPitch, 57.3, cent);
    EXPECT_NEAR(voiced.outputPitch, 57.0, cent);
    EXPECT_EQ(voiced.targetNote, 57);
    // Time is counted in samples: 5 ms at 48 kHz are 240.
    EXPECT_NEAR(frames[51].time - voiced.time, 240.0, 0.1);
    EXPECT_FALSE(frames.back().voiced);
    EXPECT_EQ(frames.back().targetNote, dsp::noNote);
    EXPECT_TRUE(tune.takeFrames().empty());
}

TEST(Tune, StaysBoundedAtAnyRateAndRecoversFromBadSamples) {
    for (const double rate : {1234.5678, 8000.0, 22050.0, 35999.0, 88200.0, 192000.0, 384000.0, 1234567.8}) {
        // The vowel comes after the non-finite samples, so the last frame can have a target only
        // if tracking has recovered.
        const Signal input =
            joined({speech(0.6, rate), noise(0, 0.1, rate), notFinite(), silence(0.1, rate), sung(57.3, 0.3, rate)});
        for (const int mode : {studio, live}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz in mode " << mode);
            // The mask allows only C, so 57.3 must aim for a multiple of 12, whatever the rate.
            Tune tune{{.on = true, .scale = custom, .customMask = 1, .formantSemitones = 5, .mode = mode}, rate};
            EXPECT_LT(peakDb(tune.play(input)), 6.0);
            EXPECT_EQ(tune.takeFrames().back().targetNote % 12, 0);
        }
    }
}

} // namespace
} // namespace tarnovela::test
