/*
 * Answers the page's calls about the user's preset files and keeps the page's mark of the loaded
 * preset. `withNativeFunctions` ties the page's function names to the handlers. List, save, delete
 * and import all end in `fillListReply`, which reads the folder anew, so the page gets a current
 * list together with the result. Text becomes a preset in `parsePreset`, goes back through
 * `presetToJson`, and reaches the disk through `writePreset`. The mark is no file: it lives in the
 * processor's state tree and is touched only under `stateLock`.
 */
#include "Presets/PresetBridge.h"

#include "Parsing/GuardedParsing.h"
#include "Parsing/JsonObjects.h"
#include "Platform/Desktop.h"
#include "Platform/Folders.h"

#include <algorithm>
#include <functional>

namespace tarnovela {
namespace {

constexpr auto presetExtension = ".tarnovela";
constexpr auto formatName = "TARNOVELA preset";
constexpr int formatVersion = 1;
constexpr auto fallbackName = "Preset";
// A property name in the saved state, so renaming it would lose the mark of projects that are
// already saved.
constexpr auto markKey = "uiPreset";

constexpr int maxNameLength = 64;
constexpr int maxCategoryLength = 16;
// The limit binds both ways: `readPreset` turns a larger file away before loading it, and
// `writePreset` refuses to make one. Exactly 1,048,576 bytes still passes.
constexpr juce::int64 maxFileBytes = 1024 * 1024;

juce::String presetPattern() { return "*" + juce::String{presetExtension}; }

// The one look into a sound. A value that is no object has no `mods` either, so it fails here too.
bool isSound(const juce::var& sound) { return isJsonObject(sound["mods"]); }

juce::String cleanCategory(const juce::String& category) {
    // The second trim is needed because the cut at 16 characters can fall just behind a space.
    return category.trim().toUpperCase().substring(0, maxCategoryLength).trimEnd();
}

/// Windows takes these for devices, whatever extension follows.
bool isReservedName(const juce::String& name) {
    const juce::String upper = name.toUpperCase();
    // A port is three letters and one digit: "com1" is caught, while "COM10" and "comb" are not.
    const bool isPort = upper.length() == 4 && (upper.startsWith("COM") || upper.startsWith("LPT")) &&
                        juce::CharacterFunctions::isDigit(upper[3]);
    return isPort || juce::StringArray{"CON", "PRN", "AUX", "NUL"}.contains(upper);
}

juce::var readPreset(const juce::File& file) {
    if (!file.existsAsFile() || file.getSize() > maxFileBytes) return {};
    return PresetBridge::parsePreset(file.loadFileAsString(), file.getFileNameWithoutExtension());
}

bool writeWhole(const juce::File& file, const juce::String& text) {
    // The stream appends to a file that already exists, so this needs a fresh one, or the size
    // check below fails.
    juce::FileOutputStream stream{file};
    if (!stream.openedOk() || !stream.write(text.toRawUTF8(), text.getNumBytesAsUTF8())) return false;
    stream.flush();
    // A write that a full disk cuts short leaves the stream's status untouched.
    return stream.getStatus().wasOk() && file.getSize() == static_cast<juce::int64>(text.getNumBytesAsUTF8());
}

/// The target is touched only once the new text is safely on the disk, and only by text that can be read again.
bool writePreset(const juce::File& target, const juce::String& text) {
    if (target.isDirectory() || static_cast<juce::int64>(text.getNumBytesAsUTF8()) > maxFileBytes) return false;
    // If a step fails, the temporary file is removed on leaving and the old preset stays as it
    // was. `writeWhole` has closed its stream before the swap, as Windows can refuse to replace or
    // move an open file.
    const juce::TemporaryFile temporary{target, juce::TemporaryFile::useHiddenFile};
    return writeWhole(temporary.getFile(), text) && temporary.overwriteTargetFileWithTemporary();
}

} // namespace

// Only stores what it is given, so the state and the lock must outlive the bridge. The folder is
// not created until a save, an import or a reveal needs it.
PresetBridge::PresetBridge(juce::AudioProcessorValueTreeState& parameterState, const juce::CriticalSection& lockOfState,
                           juce::File presetFolder)
    : state{parameterState}, stateLock{lockOfState}, folder{std::move(presetFolder)} {}

juce::File PresetBridge::defaultFolder() {
    return platform::documentsFolder().getChildFile("TARNOVELA").getChildFile("Presets");
}

PresetBridge::Options PresetBridge::withNativeFunctions(const Options& options, juce::Component& editor) {
    // The dialog may close after the editor is gone, so the editor is held weakly.
    const auto openImportDialog = [this, weakEditor = juce::Component::SafePointer<juce::Component>{&editor}](
                                      const Arguments&, const Completion& complete) {
        handleImport(weakEditor, complete);
    };
    // The page calls these functions by name, so the strings must change together with the page.
    // The handlers hold `this`, so the bridge has to outlive the browser that gets these options.
    return options.withNativeFunction("tarnovelaPresetList", std::bind_front(&PresetBridge::handleList, this))
        .withNativeFunction("tarnovelaPresetSave", std::bind_front(&PresetBridge::handleSave, this))
        .withNativeFunction("tarnovelaPresetDelete", std::bind_front(&PresetBridge::handleDelete, this))
        .withNativeFunction("tarnovelaPresetImport", openImportDialog)
        .withNativeFunction("tarnovelaPresetReveal", std::bind_front(&PresetBridge::handleReveal, this))
        .withNativeFunction("tarnovelaPresetMark", std::bind_front(&PresetBridge::handleMark, this));
}

void PresetBridge::handleList(const Arguments&, const Completion& complete) { complete(fillListReply(makeObject())); }

void PresetBridge::handleSave(const Arguments& arguments, const Completion& complete) {
    // An argument the page leaves out reads as a void value: no name ends in an error reply, and
    // no fourth argument means that nothing is overwritten.
    complete(fillListReply(savePreset(arguments[0].toString(), arguments[1].toString(), arguments[2], arguments[3])));
}

void PresetBridge::handleDelete(const Arguments& arguments, const Completion& complete) {
    // A refused name resolves to an empty file, which does not exist, so nothing is moved to the
    // trash and the reply says that it failed.
    const juce::File file = resolveFile(arguments[0].toString());
    complete(fillListReply(makeResult(file.existsAsFile() && platform::moveToTrash(file))));
}

void PresetBridge::handleImport(const juce::Component::SafePointer<juce::Component>& editor,
                                const Completion& complete) {
    constexpr bool useSystemDialog = true;
    constexpr bool treatPackagesAsFolders = false;
    constexpr int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
                          juce::FileBrowserComponent::canSelectMultipleItems;

    // Kept in a member because the dialog runs on after this method returns, and destroying the
    // chooser would end it.
    chooser =
        std::make_unique<juce::FileChooser>("Import TARNOVELA presets", platform::documentsFolder(), presetPattern(),
                                            useSystemDialog, treatPackagesAsFolders, editor.getComponent());
    chooser->launchAsync(flags, [this, editor, complete](const juce::FileChooser& closed) {
        // The editor owns this bridge, so it is tested before any member is used. A cancelled
        // dialog has no results and replies with 0 imported and 0 failed.
        if (editor != nullptr) complete(fillListReply(importFiles(closed.getResults())));
    });
}

void PresetBridge::handleReveal(const Arguments&, const Completion& complete) {
    complete(folder.createDirectory().wasOk() && platform::openFolder(folder));
}

void PresetBridge::handleMark(const Arguments& arguments, const Completion& complete) {
    if (const juce::var mark = arguments[0]; isJsonObject(mark)) {
        const auto oneLine = juce::JSON::FormatOptions{}.withSpacing(juce::JSON::Spacing::singleLine);
        // The host may be saving or loading on another thread. As a property of the tree, the mark
        // is saved and restored with the project.
        const juce::ScopedLock lock{stateLock};
        state.state.setProperty(markKey, juce::JSON::toString(mark, oneLine), nullptr);
    }
    complete(true);
}

juce::var PresetBridge::savePreset(const juce::String& name, const juce::String& category, const juce::var& sound,
                                   bool overwrite) const {
    // Checked here because `fileNameFor` would quietly turn an empty name into the fallback.
    if (cleanName(name).isEmpty()) return makeResult(false, "The preset needs a name");
    if (!isSound(sound)) return makeResult(false, "Invalid UI state");
    if (folder.createDirectory().failed())
        return makeResult(false, "Could not create the folder " + folder.getFullPathName());

    const juce::File target = fileFor(name);
    // `exists` sets this case apart from a real failure, so the page can call again with the
    // overwrite flag set.
    if (target.existsAsFile() && !overwrite)
        return makeObject({{"ok", false}, {"exists", true}, {"file", target.getFileName()}});
    if (!writePreset(target, presetToJson(name, category, sound)))
        return makeResult(false, "Could not write " + target.getFullPathName());
    return makeObject({{"ok", true}, {"file", target.getFileName()}});
}

juce::var PresetBridge::importFiles(const juce::Array<juce::File>& files) const {
    int imported = 0;
    for (const juce::File& file : files)
        if (importFile(file)) ++imported;
    return makeObject({{"imported", imported}, {"failed", files.size() - imported}});
}

bool PresetBridge::importFile(const juce::File& file) const {
    const juce::var preset = readPreset(file);
    if (preset.isVoid() || folder.createDirectory().failed()) return false;
    // A preset picked from the preset folder itself counts as imported without a second copy. It
    // has been read by now, so a broken one still counts as failed.
    if (file.getParentDirectory() == folder) return true;

    const juce::String name = freeNameLike(preset["name"].toString());
    return writePreset(fileFor(name), presetToJson(name, preset["cat"].toString(), preset["p"]));
}

juce::String PresetBridge::freeNameLike(const juce::String& name) const {
    juce::String candidate = name;
    // Compares files rather than names, since different names can share one file: "A/B" and "AB"
    // both give "AB.tarnovela". A folder of that name also counts as taken.
    for (int number = 2; fileFor(candidate).exists(); ++number) {
        // A long name gives way to its number. Were the number cut off instead, every candidate would be the same file.
        const juce::String suffix = " (" + juce::String{number} + ")";
        // With " (2)", a name of 64 characters keeps its first 60, so `cleanName` has nothing left
        // to cut.
        candidate = name.substring(0, maxNameLength - suffix.length()).trimEnd() + suffix;
    }
    return candidate;
}

juce::File PresetBridge::fileFor(const juce::String& name) const { return folder.getChildFile(fileNameFor(name)); }

juce::File PresetBridge::resolveFile(const juce::String& fileName) const {
    if (fileName.containsAnyOf("/\\:") || fileName.startsWithChar('.') || !fileName.endsWithIgnoreCase(presetExtension))
        return {};
    // The framework may read a name as an absolute path and ignore the folder, as with a leading
    // "~" on some systems. Comparing the parent catches that.
    const juce::File file = folder.getChildFile(fileName);
    return file.getParentDirectory() == folder ? file : juce::File{};
}

juce::var PresetBridge::fillListReply(juce::var reply) const {
    addMembers(
        reply,
        {{"dir", folder.getFullPathName()}, {"items", scanFolder()}, {"current", parseGuardedJson(storedMark())}});
    return reply;
}

juce::Array<juce::var> PresetBridge::scanFolder() const {
    juce::Array<juce::var> items;
    // Subfolders are not searched, and files that do not parse are left out without an error.
    for (const juce::File& file : folder.findChildFiles(juce::File::findFiles, false, presetPattern())) {
        juce::var item = readPreset(file);
        if (item.isVoid()) continue;
        addMembers(item, {{"file", file.getFileName()}, {"modified", file.getLastModificationTime().toMilliseconds()}});
        items.add(item);
    }
    // Presets of equal name keep the order in which the folder listed them.
    std::stable_sort(items.begin(), items.end(), compareByName);
    return items;
}

juce::String PresetBridge::storedMark() const {
    const juce::ScopedLock lock{stateLock};
    return state.state[markKey].toString();
}

bool PresetBridge::compareByName(const juce::var& a, const juce::var& b) {
    // Natural order compares numbers by value, so "Lead 2" comes before "Lead 10".
    return a["name"].toString().compareNatural(b["name"].toString()) < 0;
}

juce::var PresetBridge::makeResult(bool ok, const juce::String& error) {
    return error.isEmpty() ? makeObject({{"ok", ok}}) : makeObject({{"ok", ok}, {"error", error}});
}

juce::var PresetBridge::parsePreset(const juce::String& text, const juce::String& defaultName) {
    const juce::var file = parseGuardedJson(text);
    // Text that is not a JSON object has no `format`, so it ends here as well.
    if (file["format"].toString() != formatName || !isSound(file["p"])) return {};

    juce::String name = cleanName(file["name"].toString());
    // The file's own name steps in for a missing one: "Warm.tarnovela" without a usable `name`
    // becomes "Warm".
    if (name.isEmpty()) name = cleanName(defaultName);
    if (name.isEmpty()) name = fallbackName;
    return makeObject({{"name", name}, {"cat", cleanCategory(file["cat"].toString())}, {"p", file["p"]}});
}

juce::String PresetBridge::presetToJson(const juce::String& name, const juce::String& category,
                                        const juce::var& sound) {
    const juce::var file = makeObject({{"format", formatName},
                                       {"version", formatVersion},
                                       {"name", cleanName(name)},
                                       {"cat", cleanCategory(category)},
                                       {"saved", juce::Time::getCurrentTime().toISO8601(true)},
                                       {"p", sound}});
    // Takes out only the carriage returns of the line ends, as those inside strings are written as
    // escapes.
    return juce::JSON::toString(file, juce::JSON::FormatOptions{}).removeCharacters("\r");
}

juce::String PresetBridge::cleanName(const juce::String& name) {
    // Cleaning a cleaned name changes nothing, so callers may pass either kind.
    return name.removeCharacters("\r\n\t").trim().substring(0, maxNameLength).trim();
}

juce::String PresetBridge::fileNameFor(const juce::String& name) {
    juce::String stem = juce::File::createLegalFileName(cleanName(name)).trim();
    while (stem.endsWithChar('.')) stem = stem.dropLastCharacters(1).trim();
    if (stem.isEmpty()) stem = fallbackName;

    // The framework takes a leading "~" for a home folder, and a file with a leading "." could never be deleted.
    if (isReservedName(stem) || stem.startsWithChar('~') || stem.startsWithChar('.')) stem = "_" + stem;
    return stem + presetExtension;
}

} // namespace tarnovela
