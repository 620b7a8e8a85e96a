#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

namespace tarnovela::test {

/// A processor's editor on the screen, for as long as this exists.
class EditorWindow {
public:
    explicit EditorWindow(juce::AudioProcessor& processor, juce::Point<int> position = {});

    juce::AudioProcessorEditor& editor() const { return *content; }

    /// Out of reach in a hosted plug-in, whose editor is only a frame around a foreign window.
    juce::WebBrowserComponent& browser() const;

private:
    std::unique_ptr<juce::AudioProcessorEditor> content;
};

/// The real editor and its real browser, showing a document that does nothing, so that a test can play the page.
class ScriptedEditor : public EditorWindow {
public:
    explicit ScriptedEditor(juce::AudioProcessor& processor);

    /// The value of an expression, which may use `await` and the framework's page library as `Juce`.
    juce::var run(const juce::String& expression) const;

    /// The answer of a native function. The arguments are written as in a script.
    juce::var call(const juce::String& function, const juce::String& arguments = {}) const;

    /// [{id, kind, properties, value}] for every relay, the last two being what its events tell a page.
    juce::var describeRelays() const;
};

} // namespace tarnovela::test
