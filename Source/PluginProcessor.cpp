/*
 * Builds the processor with a stereo input and output, ties the parameter references to the shared
 * state, and gives the host its entry points for the plug-in and its window.
 */
#include "PluginProcessor.h"

#include "PluginEditor.h"

using namespace tarnovela;

TarnovelaAudioProcessor::TarnovelaAudioProcessor()
    : AudioProcessor{BusesProperties{}
                         .withInput("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output", juce::AudioChannelSet::stereo(), true)},
      apvts{*this, nullptr, stateTypeKey, createParameterLayout()} {
    // Binding waits for the constructor's body, when `apvts` has been built with its whole layout.
    bindParameters();
}

void TarnovelaAudioProcessor::bindParameters() {
    eqParams.bind(apvts);
    globalParams.bind(apvts);
    bindSpaceParameters(spaceParams, apvts);
    bindCompParameters(compParams, apvts);
    bindDeEssParameters(deEssParams, apvts);
    bindDriveParameters(driveParams, apvts);
    bindDoubleParameters(doubleParams, apvts);
    bindModParameters(modParams, apvts);
    bindTuneParameters(tuneParams, apvts);
    bindFormantParameters(formantParams, apvts);
    bindGateParameters(gateParams, apvts);
    bindLimiterParameters(limiterParams, apvts);
}

// Mono to mono and stereo to stereo pass. Mono in with stereo out is refused, and so is a layout
// without an input, because both sides must match.
bool TarnovelaAudioProcessor::isBusesLayoutSupported(const BusesLayout& layout) const {
    const juce::AudioChannelSet output = layout.getMainOutputChannelSet();
    return (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo()) &&
           layout.getMainInputChannelSet() == output;
}

juce::AudioProcessorEditor* TarnovelaAudioProcessor::createEditor() { return new TarnovelaAudioProcessorEditor{*this}; }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new TarnovelaAudioProcessor; }
