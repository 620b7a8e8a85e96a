#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnovela::host {

/// About eleven seconds of real speech in mono: the spoken recordings of the package alsa-utils, one after another.
/// Throws when they are not installed.
juce::AudioBuffer<float> loadVoice(double sampleRate);

} // namespace tarnovela::host
