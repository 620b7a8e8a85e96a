/*
 * Wraps the plug-in's processor for tests that call it directly. Parameters are set by id in their
 * own units; prepare fixes the rate, block size and channels, and must come before any audio is
 * played. The processor reads its position from the transport, which process moves on after each
 * block.
 */
#pragma once

#include "PluginProcessor.h"
#include "host/Transport.h"
#include "plugin/Settings.h"
#include "support/Signals.h"

namespace tarnovela::test {

/// The processor itself, with no wrapper in between, for what a host cannot see or would not do.
class Processor {
public:
    explicit Processor(const Settings& settings = {}) {
        plugin->setPlayHead(&transport);
        set(settings);
    }

    TarnovelaAudioProcessor* operator->() const { return plugin.get(); }
    TarnovelaAudioProcessor& operator*() const { return *plugin; }

    void set(const Settings& settings) {
        for (const auto& [id, value] : settings) {
            auto* parameter = plugin->apvts.getParameter(id);
            // A misspelt id stops the test here instead of leaving a setting silently unchanged.
            if (parameter == nullptr) throw std::invalid_argument{id};
            parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
        }
    }

    float get(const char* id) const { return plugin->apvts.getRawParameterValue(id)->load(); }

    void prepare(double sampleRate = testRate, int blockSize = 256, int numChannels = 2) {
        plugin->setPlayConfigDetails(numChannels, numChannels, sampleRate, blockSize);
        plugin->prepareToPlay(sampleRate, blockSize);
        // Keeps the tempo and puts the rest back to its defaults, so a prepared processor starts
        // from a fresh position. The play head still points at the same object.
        transport = {transport.bpm, dsp::usableSampleRate(sampleRate)};
    }

    void process(Audio& block) {
        plugin->processBlock(block, midi);
        // Events are heard once: without this, play would send the same ones again with every
        // block.
        midi.clear();
        transport.samplePosition += block.getNumSamples();
    }

    Audio play(Audio audio, int blockSize = 256) {
        return inBlocks(std::move(audio), blockSize, [this](Audio& block, int) { process(block); });
    }

    host::Transport transport{120.0, testRate};
    juce::MidiBuffer midi; ///< Goes in with the next block.

private:
    juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<TarnovelaAudioProcessor> plugin = std::make_unique<TarnovelaAudioProcessor>();
};

} // namespace tarnovela::test
