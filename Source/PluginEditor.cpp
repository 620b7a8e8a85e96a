#include "PluginEditor.h"

#include "Parsing/JsonObjects.h"
#include "Web/PageOptions.h"

#include <functional>

using tarnovela::makeObject;

namespace {

constexpr int editorWidth = 1000;
constexpr int editorHeight = 650;
constexpr juce::uint32 backgroundArgb = 0xff151210;

} // namespace

TarnovelaAudioProcessorEditor::TarnovelaAudioProcessorEditor(TarnovelaAudioProcessor& owner)
    : AudioProcessorEditor{owner}, audioProcessor{owner},
      presetBridge{owner.apvts, owner.stateLock, tarnovela::PresetBridge::defaultFolder()}, relays{owner},
      browser{createBrowserOptions()}, attachments{owner.apvts, relays} {
    addAndMakeVisible(browser);
    browser.goToURL(juce::WebBrowserComponent::getResourceProviderRoot());
    setSize(editorWidth, editorHeight);
}

void TarnovelaAudioProcessorEditor::resized() { browser.setBounds(getLocalBounds()); }

juce::WebBrowserComponent::Options TarnovelaAudioProcessorEditor::createBrowserOptions() {
    using Editor = TarnovelaAudioProcessorEditor;
    const auto options = tarnovela::createPageOptions("TarnovelaPlugin_WebView2", juce::Colour{backgroundArgb})
                             .withKeepPageLoadedWhenBrowserIsHidden()
                             .withNativeFunction("tarnovelaInit", std::bind_front(&Editor::getInitInfo, this))
                             .withNativeFunction("tarnovelaUiGet", std::bind_front(&Editor::getUiState, this))
                             .withNativeFunction("tarnovelaUiSet", std::bind_front(&Editor::setUiState, this));
    return presetBridge.withNativeFunctions(relays.addTo(options), *this);
}

void TarnovelaAudioProcessorEditor::getInitInfo(const Arguments&, const Completion& complete) {
    complete(makeObject({{"fresh", !audioProcessor.uiSynced.exchange(true)},
                         {"intro", !audioProcessor.introShown.exchange(true)},
                         {"fs", audioProcessor.getSampleRate()}}));
}

void TarnovelaAudioProcessorEditor::getUiState(const Arguments&, const Completion& complete) {
    complete(audioProcessor.getUiBlob());
}

void TarnovelaAudioProcessorEditor::setUiState(const Arguments& arguments, const Completion& complete) {
    if (!arguments.isEmpty()) audioProcessor.setUiBlob(arguments[0].toString());
    complete(true);
}
