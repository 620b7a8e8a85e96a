#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>
#include <vector>

namespace tarnovela {

template <typename T> using Owned = std::vector<std::unique_ptr<T>>;

/// One relay for each parameter, named by its id: the page's way to the parameters. Must outlive the browser.
struct ParameterRelays {
    explicit ParameterRelays(const juce::AudioProcessor& processor);

    juce::WebBrowserComponent::Options addTo(juce::WebBrowserComponent::Options options) const;

    const juce::StringArray sliderIds;
    const juce::StringArray toggleIds;
    const juce::StringArray comboIds;
    const Owned<juce::WebSliderRelay> sliderRelays;
    const Owned<juce::WebToggleButtonRelay> toggleRelays;
    const Owned<juce::WebComboBoxRelay> comboRelays;
};

/// Keeps each relay and its parameter in step. Must go before the browser does.
class RelayAttachments {
public:
    RelayAttachments(const juce::AudioProcessorValueTreeState& state, const ParameterRelays& relays);

private:
    Owned<juce::WebSliderParameterAttachment> sliderAttachments;
    Owned<juce::WebToggleButtonParameterAttachment> toggleAttachments;
    Owned<juce::WebComboBoxParameterAttachment> comboAttachments;
};

} // namespace tarnovela
