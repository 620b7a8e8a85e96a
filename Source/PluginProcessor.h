#pragma once

#include "DSP/LevelMeter.h"
#include "DSP/OutputScope.h"
#include "Parameters.h"

/// One instance of the plug-in: its parameters, its saved state and the chain of stages.
class TarnovelaAudioProcessor final : public juce::AudioProcessor {
public:
    TarnovelaAudioProcessor();

    const juce::String getName() const override { return "Tarnovela Plugin"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isBusesLayoutSupported(const BusesLayout& layout) const override;

    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    /// The page's own interface state. It is saved with the project and never looked into.
    juce::String getUiBlob() const;
    void setUiBlob(const juce::String& text);

    /// False until a page has pushed its sound into the parameters. Saved, so that a restored project keeps its own.
    std::atomic<bool> uiSynced{false};
    /// The start-up screen plays only for the first editor of an instance.
    std::atomic<bool> introShown{false};

    tarnovela::dsp::LevelMeter inputMeter;
    tarnovela::dsp::LevelMeter outputMeter;
    tarnovela::dsp::OutputScope outputScope;

    tarnovela::ParameterState apvts;
    /// Hold this to touch `apvts.state` itself: the host saves and loads on any thread, and the lock that the framework
    /// takes for that is private.
    juce::CriticalSection stateLock;

private:
    static const juce::Identifier stateTypeKey;

    juce::CriticalSection uiBlobLock;
    juce::String uiBlob;
};
