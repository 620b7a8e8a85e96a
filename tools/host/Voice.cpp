/*
 * Builds the voice that the tool plays: eight recordings from the ALSA utilities, joined into one
 * mono buffer and resampled if the caller wants another rate. A recording that cannot be read
 * throws.
 */
#include "host/Voice.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <stdexcept>

namespace tarnovela::host {
namespace {

// Taken as the rate of all the recordings; the rate in their headers is not consulted.
constexpr double recordedRate = 48000.0;
constexpr auto recordingsFolder = "/usr/share/sounds/alsa";
constexpr std::array recordings{"Front_Left.wav", "Front_Center.wav", "Front_Right.wav", "Side_Right.wav",
                                "Rear_Right.wav", "Rear_Center.wav",  "Rear_Left.wav",   "Side_Left.wav"};

void append(juce::AudioBuffer<float>& voice, const juce::File& file) {
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader{formats.createReaderFor(file)};
    if (reader == nullptr)
        throw std::runtime_error{"cannot read " + file.getFullPathName().toStdString() + "; install alsa-utils"};

    const int start = voice.getNumSamples();
    const auto length = static_cast<int>(reader->lengthInSamples);
    // The last argument keeps what is already there; without it, the earlier recordings would be
    // lost.
    voice.setSize(1, start + length, true);
    // Only the left channel is read, to the end of the buffer.
    reader->read(&voice, start, length, 0, true, false);
}

juce::AudioBuffer<float> resampled(const juce::AudioBuffer<float>& voice, double sampleRate) {
    // Input frames per output frame: at 96000 Hz the step is 0.5, so the result is twice as long.
    const double step = recordedRate / sampleRate;
    juce::AudioBuffer<float> result{1, static_cast<int>(voice.getNumSamples() / step)};
    // Passing the number of input frames keeps the interpolator from reading past the end of the
    // voice.
    juce::LagrangeInterpolator{}.process(step, voice.getReadPointer(0), result.getWritePointer(0),
                                         result.getNumSamples(), voice.getNumSamples(), 0);
    return result;
}

} // namespace

juce::AudioBuffer<float> loadVoice(double sampleRate) {
    juce::AudioBuffer<float> voice;
    for (const char* name : recordings) append(voice, juce::File{recordingsFolder}.getChildFile(name));
    if (sampleRate == recordedRate) return voice;
    return resampled(voice, sampleRate);
}

} // namespace tarnovela::host
