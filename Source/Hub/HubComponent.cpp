/*
 * Hosts the page that makes up the whole window and turns its `hubWindow` calls into window
 * actions. The browser's options are put together while the members are initialised, when the
 * bridge already exists; the constructor then tells the bridge where to send events and loads the
 * page.
 */
#include "Hub/HubComponent.h"

#include "Platform/MainWindow.h"
#include "Web/PageOptions.h"

namespace tarnovela::hub {
namespace {

constexpr int openingWidth = 1080;
constexpr int openingHeight = 700;

} // namespace

HubComponent::HubComponent(const HubAddresses& addresses) : bridge(addresses) {
    addAndMakeVisible(browser);
    bridge.setBrowser(&browser);
    browser.goToURL(juce::WebBrowserComponent::getResourceProviderRoot());
    setSize(openingWidth, openingHeight);
}

void HubComponent::resized() { browser.setBounds(getLocalBounds()); }

juce::WebBrowserComponent::Options HubComponent::createBrowserOptions() {
    const auto hubWindow = [this](const juce::Array<juce::var>& arguments, const HubBridge::Completion& answer) {
        handleWindowAction(arguments[0].toString());
        answer(true);
    };
    return bridge.withNativeFunctions(
        createPageOptions("TarnovelaHub_WebView2", windowColour).withNativeFunction("hubWindow", hubWindow));
}

void HubComponent::handleWindowAction(const juce::String& action) {
    // The top-level component is this one itself until it sits in a window, so the cast can fail
    // and the action is then dropped.
    auto* window = dynamic_cast<juce::DocumentWindow*>(getTopLevelComponent());
    if (window == nullptr) return;

    if (action == "drag" && window->getPeer() != nullptr) platform::startWindowMove(*window->getPeer());
    if (action == "min") window->setMinimised(true);
    // Works as a toggle: a second "max" restores the window.
    if (action == "max") window->setFullScreen(!window->isFullScreen());
    if (action == "close") juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

} // namespace tarnovela::hub
