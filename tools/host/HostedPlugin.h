#pragma once

#include "host/Transport.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarnovela::host {

/// The texts of a switch or a choice, in order; none for a continuous parameter.
juce::StringArray choicesOf(const juce::AudioProcessorParameter& parameter);

/// The built bundle, loaded through VST3 as a DAW would load it. Needs the framework's message thread. Whatever goes
/// wrong is thrown as a `std::runtime_error` of one line.
class HostedPlugin {
public:
    HostedPlugin();
    ~HostedPlugin();

    static juce::File bundle();

    juce::AudioPluginInstance& instance() const { return *plugin; }
    juce::AudioProcessorParameter& parameter(const juce::String& id) const;

    /// Numbers are in the parameter's own unit: 0 or 1 for a switch, the index for a choice.
    void set(const juce::String& id, double value);
    double get(const juce::String& id) const;

    /// Takes "id=value", where the value is a number or the text of a choice.
    void set(const juce::String& assignment);

    void prepare(double sampleRate, int blockSize, int numChannels);

    /// Plays the next block of the song.
    void process(juce::AudioBuffer<float>& block);

    Transport transport{120.0, 48000.0};
    juce::MidiBuffer midi; ///< Goes out with the next block.

private:
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

} // namespace tarnovela::host
