#include "PluginProcessor.h"

#include "PluginEditor.h"

using namespace tarnovela;

TarnovelaAudioProcessor::TarnovelaAudioProcessor()
    : AudioProcessor{BusesProperties{}
                         .withInput("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output", juce::AudioChannelSet::stereo(), true)},
      apvts{*this, nullptr, stateTypeKey, createParameterLayout()} {}

bool TarnovelaAudioProcessor::isBusesLayoutSupported(const BusesLayout& layout) const {
    const juce::AudioChannelSet output = layout.getMainOutputChannelSet();
    return (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo()) &&
           layout.getMainInputChannelSet() == output;
}

void TarnovelaAudioProcessor::prepareToPlay(double sampleRate, int) {
    inputMeter.prepare(sampleRate);
    outputMeter.prepare(sampleRate);
}

void TarnovelaAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    inputMeter.update(buffer, getTotalNumOutputChannels());
    outputMeter.update(buffer, getTotalNumOutputChannels());
    outputScope.push(buffer, getTotalNumOutputChannels());
}

juce::AudioProcessorEditor* TarnovelaAudioProcessor::createEditor() {
    return new TarnovelaAudioProcessorEditor{*this};
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new TarnovelaAudioProcessor; }
