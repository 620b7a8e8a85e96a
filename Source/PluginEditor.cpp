/*
 * Shows the plugin's interface as a web page and connects it to the audio processor. The page
 * calls in through the native functions registered in the browser's options, and each of those
 * defined here answers through its completion. In the other direction a timer lets `pageEvents`
 * send news to the page. State that must outlast the window, such as the UI blob and the first-run
 * flags, lives in the processor, so a reopened editor finds it again.
 */
#include "PluginEditor.h"

#include "Parsing/JsonObjects.h"
#include "Web/PageOptions.h"

#include <functional>

using tarnovela::makeObject;

namespace {

constexpr int editorWidth = 1000;
constexpr int editorHeight = 650;
constexpr juce::uint32 backgroundArgb = 0xff151210;
// About 30 ticks a second (1000 / 33).
constexpr int tickIntervalMs = 33;

/// A weaker match with a key's profile is as likely chance.
constexpr double convincingKeyStrength = 0.3;

// Answers with the value read back from the flag, so the page shows what the processor now holds.
juce::var switchListen(tarnovela::dsp::Published<bool>& listenEnabled, bool on) {
    listenEnabled.store(on);
    return makeObject({{"listen", listenEnabled.load()}});
}

} // namespace

// `createBrowserOptions` uses `presetBridge` and `relays`, so both must be constructed before
// `browser`. `pageEvents` keeps a pointer to `browser`. Members are constructed in the order of
// their declaration in the class, whatever the order here.
TarnovelaAudioProcessorEditor::TarnovelaAudioProcessorEditor(TarnovelaAudioProcessor& owner)
    : AudioProcessorEditor{owner}, audioProcessor{owner},
      presetBridge{owner.apvts, owner.stateLock, tarnovela::PresetBridge::defaultFolder()}, relays{owner},
      browser{createBrowserOptions()}, attachments{owner.apvts, relays},
      pageEvents{owner, std::bind_front(&juce::WebBrowserComponent::emitEventIfBrowserIsVisible, &browser)} {
    // Stays set for as long as the editor exists; the destructor clears it.
    audioProcessor.limiterEngine.editorOpen.store(true);
    addAndMakeVisible(browser);
    browser.goToURL(juce::WebBrowserComponent::getResourceProviderRoot());
    setSize(editorWidth, editorHeight);
    startTimer(tickIntervalMs);
}

TarnovelaAudioProcessorEditor::~TarnovelaAudioProcessorEditor() {
    // Nobody could switch a listen off once its button has gone.
    audioProcessor.deEssDsp.listenEnabled.store(false);
    audioProcessor.sidechainPump.listenEnabled.store(false);
    audioProcessor.limiterEngine.editorOpen.store(false);
}

void TarnovelaAudioProcessorEditor::timerCallback() { pageEvents.sendAll(); }

void TarnovelaAudioProcessorEditor::resized() { browser.setBounds(getLocalBounds()); }

// Runs while the editor is still being constructed. The callbacks hold a bare `this`, which works
// because the browser is a member and ends with the editor.
juce::WebBrowserComponent::Options TarnovelaAudioProcessorEditor::createBrowserOptions() {
    using Editor = TarnovelaAudioProcessorEditor;
    const auto options =
        tarnovela::createPageOptions("TarnovelaPlugin_WebView2", juce::Colour{backgroundArgb})
            .withKeepPageLoadedWhenBrowserIsHidden()
            .withNativeFunction("tarnovelaInit", std::bind_front(&Editor::getInitInfo, this))
            .withNativeFunction("tarnovelaUiGet", std::bind_front(&Editor::getUiState, this))
            .withNativeFunction("tarnovelaUiSet", std::bind_front(&Editor::setUiState, this))
            .withNativeFunction("tarnovelaTuneKey", std::bind_front(&Editor::detectKey, this))
            .withNativeFunction("tarnovelaScListen", std::bind_front(&Editor::setSidechainListen, this))
            .withNativeFunction("tarnovelaDeEssListen", std::bind_front(&Editor::setDeEssListen, this));
    // The relays and the preset functions must join the options now, since the browser takes them
    // only at its construction.
    return presetBridge.withNativeFunctions(relays.addTo(options), *this);
}

void TarnovelaAudioProcessorEditor::getInitInfo(const Arguments&, const Completion& complete) {
    // The first ticks went out before the page was listening.
    pageEvents.repeatInfo();
    // exchange sets the flag and returns its old value in one step: while it is false the page
    // gets true, and later calls, also from a reopened editor, get false as long as the flag stays
    // set.
    complete(makeObject({{"fresh", !audioProcessor.uiSynced.exchange(true)},
                         {"intro", !audioProcessor.introShown.exchange(true)},
                         {"fs", audioProcessor.getSampleRate()}}));
}

void TarnovelaAudioProcessorEditor::getUiState(const Arguments&, const Completion& complete) {
    complete(audioProcessor.getUiBlob());
}

void TarnovelaAudioProcessorEditor::setUiState(const Arguments& arguments, const Completion& complete) {
    if (!arguments.isEmpty()) audioProcessor.setUiBlob(arguments[0].toString());
    // Also the answer to a call without arguments, which leaves the stored state as it was.
    complete(true);
}

void TarnovelaAudioProcessorEditor::detectKey(const Arguments&, const Completion& complete) {
    // Without an estimate a default one takes its place, so the page receives the same four fields
    // either way.
    const auto key = audioProcessor.tuneEngine->tracker.estimateKey().value_or(tarnovela::dsp::KeyEstimate{});
    const double strength = key.strength;
    // The key is sent even when it is doubtful, and `ok` tells the page whether to believe it: a
    // strength of 0.25 gives false, 0.4 gives true.
    complete(makeObject(
        {{"ok", strength > convincingKeyStrength}, {"key", key.tonic}, {"minor", key.minor}, {"strength", strength}}));
}

void TarnovelaAudioProcessorEditor::setSidechainListen(const Arguments& arguments, const Completion& complete) {
    // For a missing argument the array yields an empty var, which converts to false and so
    // switches the listen off.
    complete(switchListen(audioProcessor.sidechainPump.listenEnabled, arguments[0]));
}

void TarnovelaAudioProcessorEditor::setDeEssListen(const Arguments& arguments, const Completion& complete) {
    complete(switchListen(audioProcessor.deEssDsp.listenEnabled, arguments[0]));
}
