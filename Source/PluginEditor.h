#pragma once

#include "Editor/PageEvents.h"
#include "Editor/ParameterRelays.h"
#include "PluginProcessor.h"
#include "Presets/PresetBridge.h"

/// The plug-in's window: one browser that shows the embedded page, and the page's connections to the processor.
class TarnovelaAudioProcessorEditor final : public juce::AudioProcessorEditor, private juce::Timer {
public:
    explicit TarnovelaAudioProcessorEditor(TarnovelaAudioProcessor& owner);
    ~TarnovelaAudioProcessorEditor() override;

    void resized() override;

private:
    using Arguments = juce::Array<juce::var>;
    using Completion = juce::WebBrowserComponent::NativeFunctionCompletion;

    void timerCallback() override;

    juce::WebBrowserComponent::Options createBrowserOptions();

    void getInitInfo(const Arguments& arguments, const Completion& complete);
    void getUiState(const Arguments& arguments, const Completion& complete);
    void setUiState(const Arguments& arguments, const Completion& complete);
    void detectKey(const Arguments& arguments, const Completion& complete);
    void setSidechainListen(const Arguments& arguments, const Completion& complete);
    void setDeEssListen(const Arguments& arguments, const Completion& complete);

    // Declaration order is lifetime: relays outlive the browser, and attachments die before it.
    TarnovelaAudioProcessor& audioProcessor;
    tarnovela::PresetBridge presetBridge;
    tarnovela::ParameterRelays relays;
    juce::WebBrowserComponent browser;
    tarnovela::RelayAttachments attachments;
    tarnovela::PageEvents pageEvents;

    JUCE_DECLARE_NON_COPYABLE(TarnovelaAudioProcessorEditor)
};
