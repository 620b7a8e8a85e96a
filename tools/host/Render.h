#pragma once

#include "host/HostedPlugin.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace tarnovela::host {

/// Told how much is done, from 0 to 1.
using Progress = std::function<void(double)>;

std::unique_ptr<juce::AudioFormatReader> openAudioFile(const juce::File& file);

/// The looping voice, once, as a stereo file.
std::unique_ptr<juce::AudioFormatReader> openVoice();

/// Writes `input` through the plug-in as a WAV file of 32-bit floats, in time with the input and followed by the tail.
/// `output` is replaced only once all of it is written.
void render(HostedPlugin& plugin, juce::AudioFormatReader& input, const juce::File& output, const Progress& progress);

} // namespace tarnovela::host
