#pragma once

#include "Hub/HubBridge.h"

namespace tarnovela::hub {

/// The colour of the page's title bar, so that window and browser show nothing else before the page is there.
inline const juce::Colour windowColour{0xff16181c};

/// The window's content: the page, which also stands in for the title bar.
class HubComponent final : public juce::Component {
public:
    explicit HubComponent(const HubAddresses& addresses);

    void resized() override;

private:
    juce::WebBrowserComponent::Options createBrowserOptions();
    void handleWindowAction(const juce::String& action);

    // The browser holds functions that call the bridge, and so has to go first.
    HubBridge bridge;
    juce::WebBrowserComponent browser{createBrowserOptions()};
};

} // namespace tarnovela::hub
