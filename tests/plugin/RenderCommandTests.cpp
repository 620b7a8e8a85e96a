/*
 * Runs the host program's render command as a separate process and judges it by its exit code, its
 * printed text and the file it leaves. Each test writes an input into a scratch folder, renders it
 * with a line of options and reads the output back. Together they cover timing, tempo, tail and
 * how mistakes are reported.
 */
#include "host/Render.h"
#include "support/Measurements.h"
#include "support/ScratchFolder.h"

#include <gmock/gmock.h>

namespace tarnovela::test {
namespace {

struct RenderCommand : testing::Test {
    struct Outcome {
        juce::uint32 exitCode;
        juce::String printed;
    };

    void writeInput(const Audio& audio, double sampleRate) const {
        // JUCE appends to a file that already exists, so an earlier input has to go first.
        input.deleteFile();
        // The writer takes over the released stream and completes the file when it is destroyed,
        // before render can start. At 32 bits JUCE writes floats, so the samples are not rounded.
        const std::unique_ptr<juce::AudioFormatWriter> writer{
            juce::WavAudioFormat{}.createWriterFor(input.createOutputStream().release(), sampleRate,
                                                   static_cast<unsigned>(audio.getNumChannels()), 32, {}, 0)};
        writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
    }

    Outcome render(const juce::File& from, const juce::String& options) const {
        juce::StringArray command{TARNOVELA_HOST, "render", from.getFullPathName(), output.getFullPathName()};
        // Splits at white space, so no option may contain a space; an empty string adds no
        // argument.
        command.addTokens(options, false);
        juce::ChildProcess process;
        process.start(command);
        // Read before waiting: a child with more to print than the pipe holds would otherwise
        // never finish.
        const juce::String printed = process.readAllProcessOutput();
        process.waitForProcessToFinish(-1);
        return {process.getExitCode(), printed};
    }

    Signal rendered() const {
        const auto reader = host::openAudioFile(output);
        Audio audio{1, static_cast<int>(reader->lengthInSamples)};
        reader->read(&audio, 0, audio.getNumSamples(), 0, true, false);
        return channelOf(audio);
    }

    const ScratchFolder folder;
    const juce::File input = folder / "in.wav";
    const juce::File output = folder / "out.wav";
};

TEST_F(RenderCommand, KeepsTheVoiceInTimeThroughDelayingStages) {
    const Signal voice = speech(1.0, 44100.0);
    writeInput(toAudio(voice, 1), 44100.0);
    // At a mix of 0 only the dry voice is left, 6 dB down. It is compared without any shift, so
    // the delay of Tune and the limiter must already have been taken out.
    const auto outcome = render(input, "--set g_mix=0 --set g_out=-6 --set tune_on=1 --set limiter_on=On");
    ASSERT_EQ(outcome.exitCode, 0u) << outcome.printed;
    EXPECT_EQ(host::openAudioFile(output)->sampleRate, 44100.0);

    // The output gain arrives over the first block.
    EXPECT_LT(residualDb(between(rendered(), 0.02, 1.0, 44100.0), between(scaled(voice, -6.0), 0.02, 1.0, 44100.0)),
              -120.0);
}

TEST_F(RenderCommand, FollowsTheTempoAndKeepsTheTail) {
    writeInput(toAudio(impulse(0.01)), testRate);
    // At 60 bpm a quarter note lasts 1 s, so echoes are due at 1, 2 and 3 s. The reverb is off so
    // that it cannot fill the gap before the first.
    ASSERT_EQ(render(input, "--bpm 60 --set dly_div=1/4 --set rev_on=0").exitCode, 0u);
    const Signal echoes = rendered();
    EXPECT_GT(peakDb(between(echoes, 0.99, 1.01)), peakDb(between(echoes, 0.2, 0.98)) + 30.0);
    EXPECT_GT(peakDb(between(echoes, 2.99, 3.01)), -80.0);

    ASSERT_EQ(render(input, "--set dly_fb=120").exitCode, 0u);
    EXPECT_EQ(std::ssize(rendered()), samplesIn(30.01)) << "an endless tail is capped";
}

TEST_F(RenderCommand, AMistakeGetsOneLineAndLeavesTheOutputAlone) {
    writeInput(toAudio(impulse(0.01)), testRate);
    output.replaceWithText("an earlier take");
    struct Case {
        juce::File from;
        const char* options;
        const char* named;
    };
    // Each case pairs a mistake with words the message must contain, such as the allowed range for
    // 24.5. The last one reads the output itself, which exists but holds text instead of audio.
    for (const auto& [from, options, named] :
         {Case{input, "--set g_inn=1", "g_inn"}, Case{input, "--set g_in=24.5", "-24 to 24"},
          Case{input, "--set g_in=nan", "nan"}, Case{input, "--set dly_mode=0.5", "whole"},
          Case{input, "--set dly_mode=Sideways", "Reverse"}, Case{input, "--bpm 0", "--bpm"},
          Case{input, "--loud", "usage"}, Case{folder / "missing.wav", "", "missing.wav"},
          Case{output, "", "cannot read"}}) {
        const auto outcome = render(from, options);
        EXPECT_NE(outcome.exitCode, 0u) << options;
        // The pattern has to match the whole text, so a second line or anything ahead of the error
        // fails.
        EXPECT_THAT(outcome.printed.toStdString(), testing::MatchesRegex("error: [^\n]*\n"));
        EXPECT_THAT(outcome.printed.toStdString(), testing::HasSubstr(named));
    }
    EXPECT_EQ(output.loadFileAsString(), "an earlier take");
    // Just the input and the earlier take: a failed render leaves no partial file behind.
    EXPECT_EQ(folder.path().getNumberOfChildFiles(juce::File::findFiles), 2);
}

} // namespace
} // namespace tarnovela::test
