#pragma once

#include "editor/EditorWindow.h"
#include "plugin/Processor.h"

#include <atomic>
#include <thread>

namespace tarnovela::test {

/// The real editor with its real page, while speech plays through the processor in real time.
class PlayingEditor : public EditorWindow {
public:
    explicit PlayingEditor(Processor& processor);

    void setVoiceMuted(bool muted) { voiceMuted.store(muted); }

    /// Whether a script's condition comes true in the page.
    bool reaches(const juce::String& condition) const;

    /// Whether an element comes to hold words that match a regular expression.
    bool shows(const juce::String& selector, const juce::String& pattern) const;

    /// Clicks the first element that matches and, where `words` are given, reads so. Throws when none turns up.
    void click(const juce::String& selector, const juce::String& words = {}) const;

    void openTab(const juce::String& module) const { click("[data-tab=" + module + "] .strip-key"); }

    /// Whether the page has come up and its loading screen has gone.
    bool finishesLoading() const;

private:
    std::atomic<bool> voiceMuted{false};
    std::jthread audio;
};

} // namespace tarnovela::test
