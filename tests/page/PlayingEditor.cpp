/*
 * Plays speech into a processor from a thread of its own, one block every 10 ms, while the caller
 * steers the editor's page with scripts. The two sides share the processor and an atomic mute
 * flag. Conditions are built as JavaScript text and waited for, and a click first waits for its
 * element.
 */
#include "page/PlayingEditor.h"

#include "support/Browser.h"

namespace tarnovela::test {
namespace {

constexpr int blockSize = 480;
constexpr std::chrono::milliseconds blockDuration{10};
constexpr double speechSeconds = 11.0;

// JSON quoting also makes a JavaScript string literal, so quotes and backslashes in a selector or
// pattern arrive intact.
juce::String literal(const juce::String& text) { return juce::JSON::toString(text); }

void playSpeech(const std::stop_token& stop, Processor& processor, const std::atomic<bool>& muted) {
    const Audio voice = toAudio(speech(speechSeconds));
    Audio block{voice.getNumChannels(), blockSize};
    auto due = std::chrono::steady_clock::now();
    // A whole block is read from every start, so the voice's length must be a multiple of
    // blockSize.
    for (int start = 0; !stop.stop_requested(); start = (start + blockSize) % voice.getNumSamples()) {
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            block.copyFrom(channel, 0, voice.getReadPointer(channel, start), blockSize, muted.load() ? 0.0f : 1.0f);
        processor.process(block);
        // The deadline advances by a fixed step and not from the present, so a late block does not
        // delay those after it.
        std::this_thread::sleep_until(due += blockDuration);
    }
}

} // namespace

PlayingEditor::PlayingEditor(Processor& processor) : EditorWindow{*processor} {
    processor.prepare(testRate, blockSize);
    // Starts only after prepare. The thread is the last member, so it is stopped and joined before
    // the flag and the window go.
    audio = std::jthread{playSpeech, std::ref(processor), std::cref(voiceMuted)};
}

bool PlayingEditor::reaches(const juce::String& condition) const { return pageReaches(browser(), condition); }

bool PlayingEditor::shows(const juce::String& selector, const juce::String& pattern) const {
    return reaches("new RegExp(" + literal(pattern) + ").test(document.querySelector(" + literal(selector) +
                   ").textContent)");
}

void PlayingEditor::click(const juce::String& selector, const juce::String& words) const {
    const juce::String element = "[...document.querySelectorAll(" + literal(selector) +
                                 ")].find(each => each.textContent.includes(" + literal(words) + "))";
    // Empty words are contained in every text, so the first element that matches the selector is
    // taken.
    if (!reaches("Boolean(" + element + ")")) throw std::runtime_error{"nothing to click: " + element.toStdString()};
    evaluate(browser(), element + ".click()");
}

bool PlayingEditor::finishesLoading() const {
    return reaches("TarnovelaBridge.ready && document.querySelector('[data-entering=false]') && "
                   "!document.querySelector('.loading')");
}

} // namespace tarnovela::test
