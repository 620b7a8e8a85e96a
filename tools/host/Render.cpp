/*
 * Renders an audio reader through the plug-in, block by block, into a WAV file. The plug-in's
 * latency is cut from the front and its tail added at the end, so the result lines up with the
 * input. The audio goes to a temporary file, which is closed, measured and only then put in place
 * of the target. The input is either a file or the looping voice, wrapped as a WAV in memory so
 * that both are read alike.
 */
#include "host/Render.h"

#include "host/Checks.h"
#include "host/Voice.h"

#include <optional>

namespace tarnovela::host {
namespace {

constexpr int blockSize = 512;
constexpr int floatBits = 32;

/// A delay that feeds back without loss reports an endless tail.
constexpr double longestTailSeconds = 30.0;

[[noreturn]] void failToWrite(const juce::File& file) { fail("cannot write " + file.getFullPathName()); }

std::unique_ptr<juce::AudioFormatWriter> createWav(std::unique_ptr<juce::OutputStream> stream, double sampleRate,
                                                   unsigned numChannels) {
    if (stream == nullptr) return nullptr;
    std::unique_ptr<juce::AudioFormatWriter> writer{
        juce::WavAudioFormat{}.createWriterFor(stream.get(), sampleRate, numChannels, floatBits, {}, 0)};
    // The writer owns the stream only if it was made; otherwise the stream is still ours and is
    // deleted here.
    if (writer != nullptr) std::ignore = stream.release();
    return writer;
}

std::unique_ptr<juce::AudioFormatReader> openAudio(std::unique_ptr<juce::InputStream> stream) {
    if (stream == nullptr) return nullptr;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return std::unique_ptr<juce::AudioFormatReader>{formats.createReaderFor(std::move(stream))};
}

/// The tail is known once the plug-in has heard the song's tempo, which comes with the first block.
juce::int64 framesWithTail(const HostedPlugin& plugin, const juce::AudioFormatReader& input) {
    // The limit also turns an infinite tail into a number that can be rounded to frames.
    const double tailSeconds = std::min(plugin.instance().getTailLengthSeconds(), longestTailSeconds);
    // Ten seconds at 48000 Hz with a tail of half a second make 480000 + 24000 = 504000 frames.
    return input.lengthInSamples + std::llround(tailSeconds * input.sampleRate);
}

/// The number of frames written, or none when the disk refused some of them.
std::optional<juce::int64> play(HostedPlugin& plugin, juce::AudioFormatReader& input, juce::AudioFormatWriter& writer,
                                const Progress& progress) {
    const juce::int64 latency = plugin.instance().getLatencySamples();
    std::optional<juce::int64> frames;
    juce::AudioBuffer<float> block{static_cast<int>(input.numChannels), blockSize};

    // Runs at least once, because the length is known only after the first block. With a latency
    // of 1000 and 2000 frames to write, the end is at 3000, which takes six blocks.
    for (juce::int64 start = 0; !frames || start < latency + *frames; start += blockSize) {
        // Past the end of the input the reader fills the block with silence, which pushes out the
        // latency and the tail.
        if (!input.read(&block, 0, blockSize, start, true, true)) fail("the input cannot be read to its end");
        plugin.process(block);
        if (!frames) frames = framesWithTail(plugin, input);

        const juce::int64 end = latency + *frames;
        // With a latency of 1000, the first block gives from = 512 and writes nothing, and the
        // second starts at 512 and gives from = 488, so its last 24 frames are the first ones
        // written.
        const auto from = static_cast<int>(std::clamp<juce::int64>(latency - start, 0, blockSize));
        // Cuts the last block short: with the end at 3000 and a start of 2560, 440 frames remain.
        const auto to = static_cast<int>(std::min<juce::int64>(end - start, blockSize));
        if (to > from && !writer.writeFromAudioSampleBuffer(block, from, to - from)) return std::nullopt;
        // The end is 0 for an empty input without latency or tail, and there is nothing to divide
        // by.
        if (end > 0) progress(static_cast<double>(start + to) / static_cast<double>(end));
    }
    return frames;
}

/// The writer keeps quiet when its last buffer does not fit on the disk.
bool holdsFrames(const juce::File& wav, juce::int64 frames) {
    const std::unique_ptr<juce::MemoryMappedAudioFormatReader> reader{
        juce::WavAudioFormat{}.createMemoryMappedReader(wav)};
    // The length is read back from the finished file, so a file that was cut short does not match
    // the frames counted.
    return reader != nullptr && reader->mapEntireFile() && reader->getMappedSection().getLength() == frames;
}

} // namespace

std::unique_ptr<juce::AudioFormatReader> openAudioFile(const juce::File& file) {
    auto reader = openAudio(file.createInputStream());
    if (reader == nullptr) fail("cannot read " + file.getFullPathName() + " as a WAV or AIFF file");
    return reader;
}

std::unique_ptr<juce::AudioFormatReader> openVoice() {
    constexpr double sampleRate = 48000.0;
    const juce::AudioBuffer<float> voice = loadVoice(sampleRate);
    // The voice has one channel, which serves as both sides.
    const std::array sides{voice.getReadPointer(0), voice.getReadPointer(0)};

    juce::MemoryBlock wav;
    // The writer is a temporary, so it is destroyed at the end of this statement and the WAV is
    // complete in `wav` before it is read.
    createWav(std::make_unique<juce::MemoryOutputStream>(wav, false), sampleRate, sides.size())
        ->writeFromFloatArrays(sides.data(), sides.size(), voice.getNumSamples());
    return openAudio(std::make_unique<juce::MemoryInputStream>(std::move(wav)));
}

void render(HostedPlugin& plugin, juce::AudioFormatReader& input, const juce::File& output, const Progress& progress) {
    // Set before `prepare`, so that the plug-in is prepared for offline work.
    plugin.instance().setNonRealtime(true);
    plugin.prepare(input.sampleRate, blockSize, static_cast<int>(input.numChannels));

    // Deletes its file on destruction, so a render that fails or throws leaves no draft behind.
    const juce::TemporaryFile draft{output, juce::TemporaryFile::useHiddenFile};
    auto writer = createWav(draft.getFile().createOutputStream(), input.sampleRate, input.numChannels);
    if (writer == nullptr || output.isDirectory()) failToWrite(output);
    const std::optional<juce::int64> frames = play(plugin, input, *writer, progress);
    // Closing the writer puts out its last buffer and completes the header; the file can be
    // neither measured nor moved before that.
    writer.reset();

    // The checks run from left to right, so the old target stays untouched until the draft has
    // passed.
    if (!frames || !holdsFrames(draft.getFile(), *frames) || !draft.overwriteTargetFileWithTemporary())
        failToWrite(output);
}

} // namespace tarnovela::host
