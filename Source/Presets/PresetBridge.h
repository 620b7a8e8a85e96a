#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

namespace tarnovela {

/// The user's own presets, one file each, and the page's mark of the preset that is loaded. The sound inside a preset
/// belongs to the page and is not looked into. For the message thread only.
class PresetBridge {
public:
    using Options = juce::WebBrowserComponent::Options;

    /// `lockOfState` is the lock under which the processor saves and loads `parameterState`.
    PresetBridge(juce::AudioProcessorValueTreeState& parameterState, const juce::CriticalSection& lockOfState,
                 juce::File presetFolder);

    static juce::File defaultFolder();

    /// `editor` owns this bridge, and is the parent of the import dialog.
    Options withNativeFunctions(const Options& options, juce::Component& editor);

    /// Copies presets into the folder, each under a name that is free, and counts them: {imported, failed}.
    juce::var importFiles(const juce::Array<juce::File>& files) const;

    /// {name, cat, p}, or a void value for text that is no preset.
    static juce::var parsePreset(const juce::String& text, const juce::String& defaultName);
    static juce::String presetToJson(const juce::String& name, const juce::String& category, const juce::var& sound);

    static juce::String cleanName(const juce::String& name);

    /// Always a plain name: appended to a folder, it gives a visible file directly inside it.
    static juce::String fileNameFor(const juce::String& name);

private:
    using Arguments = juce::Array<juce::var>;
    using Completion = juce::WebBrowserComponent::NativeFunctionCompletion;

    void handleList(const Arguments& arguments, const Completion& complete);
    void handleSave(const Arguments& arguments, const Completion& complete);
    void handleDelete(const Arguments& arguments, const Completion& complete);
    void handleImport(const juce::Component::SafePointer<juce::Component>& editor, const Completion& complete);
    void handleReveal(const Arguments& arguments, const Completion& complete);
    void handleMark(const Arguments& arguments, const Completion& complete);

    juce::var savePreset(const juce::String& name, const juce::String& category, const juce::var& sound,
                         bool overwrite) const;
    bool importFile(const juce::File& file) const;
    juce::String freeNameLike(const juce::String& name) const;
    juce::File fileFor(const juce::String& name) const;

    /// No file at all for a name that could reach anything but a preset in the folder.
    juce::File resolveFile(const juce::String& fileName) const;

    juce::var fillListReply(juce::var reply) const;
    juce::Array<juce::var> scanFolder() const;
    juce::String storedMark() const;

    static bool compareByName(const juce::var& a, const juce::var& b);
    static juce::var makeResult(bool ok, const juce::String& error = {});

    juce::AudioProcessorValueTreeState& state;
    const juce::CriticalSection& stateLock;
    const juce::File folder;
    std::unique_ptr<juce::FileChooser> chooser;
};

} // namespace tarnovela
