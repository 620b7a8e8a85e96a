/*
 * Exercises the preset functions that the page calls, against real files in a temporary directory.
 * Each test gets a fresh fixture with its own preset folder, processor and bridge; call invokes a
 * native function by name and runs the message loop until the answer comes. Environment variables
 * send the desktop's trash and helper programs into the same directory, so a test can look at what
 * was deleted and script what a file dialog returns. Replies are compared through their key order,
 * their JSON or the names they list.
 */
#include "Parsing/JsonObjects.h"
#include "PluginProcessor.h"
#include "Presets/PresetBridge.h"
#include "support/MessageLoop.h"
#include "support/PageMessages.h"

#include <gmock/gmock.h>

#include <csignal>

#include <sys/resource.h>

namespace tarnovela::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

const juce::var sound = juce::JSON::parse(R"({"dose": 0.25, "mods": {"EQ": {"on": true}}})");
// Brackets that are never closed: invalid JSON, and deep enough to exhaust the stack of a parser
// that recurses without a limit.
const juce::String deepNesting = juce::String::repeatedString("[", 500'000);

// Uses the bridge's own writer, so files that tests put in place have the format it saves.
juce::String presetText(const juce::String& name) { return PresetBridge::presetToJson(name, "", sound); }

// Spaces after the JSON change its size but not its meaning. The padding counts characters, which
// equal bytes only while the text is ASCII.
juce::String paddedTo(int bytes, const juce::String& text) { return text.paddedRight(' ', bytes); }

// Needs a reply with an items array, since the pointer is followed unchecked. The order is that of
// the reply.
std::vector<juce::String> namesIn(const juce::var& reply) {
    std::vector<juce::String> names;
    for (const juce::var& item : *reply["items"].getArray()) names.push_back(item["name"]);
    return names;
}

/// While this exists, writes fail beyond a file's first bytes.
struct FullDisk {
    // The limit holds for the whole process, so this should live only around the write under test.
    // Just the soft limit is lowered; with the hard one left alone, the destructor may raise it
    // again without privileges. The braces, format and version lines of a preset take 50 bytes, so
    // writing stops before the name.
    FullDisk() {
        getrlimit(RLIMIT_FSIZE, &usual);
        const rlimit tight{50, usual.rlim_max};
        setrlimit(RLIMIT_FSIZE, &tight);
    }

    // The limit goes first: while it is tight, the signal has to stay ignored.
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &usual);
        std::signal(SIGXFSZ, usualHandler);
    }

    rlimit usual{};
    // Going over the limit raises SIGXFSZ, which by default ends the process; ignored, it lets the
    // write return an error. As a member initialiser this runs before the constructor's body sets
    // the limit.
    void (*usualHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
};

// Members are built in the order of their declaration and destroyed in reverse: the framework must
// be there before the processor and the editor, and the bridge needs the processor's state and
// lock as well as the folder.
struct PresetStore : testing::Test {
    PresetStore() {
        // The trash lies under this directory, so deleted presets end up inside root and go with
        // it.
        setenv("XDG_DATA_HOME", root.getChildFile("data").getFullPathName().toRawUTF8(), 1);
        // With root's bin first, a script from putProgram is found before an installed program of
        // the same name.
        setenv("PATH", (root.getFullPathName() + "/bin:/usr/bin:/bin").toRawUTF8(), 1);
    }

    ~PresetStore() override { root.deleteRecursively(); }

    /// Calls a native function as the page would, and waits for its answer.
    juce::var call(const char* function, const juce::Array<juce::var>& arguments = {}) {
        // An answer may come later, through the message loop. Collecting answers in a list shows a
        // function that answers twice before the wait ends; with no answer at all, at throws
        // instead of returning a made-up value.
        std::vector<juce::var> answers;
        options.getNativeFunctions().at(function)(arguments,
                                                  [&](const juce::var& answer) { answers.push_back(answer); });
        runMessagesUntil([&] { return !answers.empty(); });
        EXPECT_EQ(answers.size(), 1u) << function;
        return answers.at(0);
    }

    juce::var list() { return call("tarnovelaPresetList"); }

    juce::var save(const juce::String& name, bool overwrite = false) {
        return call("tarnovelaPresetSave", {name, "", sound, overwrite});
    }

    // Missing parent folders are created and an existing file is replaced. The last arguments ask
    // for plain UTF-8 without a byte order mark and with "\n" line ends; carriage returns would
    // upset both the exact sizes and the first line of a shell script.
    juce::File put(const juce::String& path, const juce::String& text) const {
        const juce::File file = root.getChildFile(path);
        EXPECT_TRUE(file.create().wasOk() && file.replaceWithText(text, false, false, "\n"));
        return file;
    }

    /// Stands in for a program of the desktop.
    void putProgram(const juce::String& name, const juce::String& script) const {
        // The permission is given after each write, so a script may be replaced within a test.
        put("bin/" + name, "#!/bin/sh\n" + script).setExecutePermission(true);
    }

    // Leaves out folders and what lies in them, and is empty if the folder does not exist. The
    // order is whatever the file system gives, so compare several names without regard to order.
    std::vector<juce::String> filesInFolder() const {
        std::vector<juce::String> names;
        for (const auto& file : folder.findChildFiles(juce::File::findFiles, false))
            names.push_back(file.getFileName());
        return names;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    // Only picks an unused name and creates nothing, so at the start of a test neither root nor
    // the preset folder exists.
    const juce::File root = juce::File::createTempFile({});
    const juce::File folder = root.getChildFile("Presets");
    TarnovelaAudioProcessor processor;
    juce::Component editor;
    PresetBridge bridge{processor.apvts, processor.stateLock, folder};
    const PresetBridge::Options options = bridge.withNativeFunctions({}, editor);
};

TEST_F(PresetStore, WritesAFileThatItListsAgain) {
    EXPECT_EQ(juce::String{jsonOf(list())},
              "{'dir': '" + folder.getFullPathName() + "', 'items': [], 'current': null}");
    // Listing must not create the folder; only saving does.
    EXPECT_FALSE(folder.exists());

    const auto name = juce::String::fromUTF8("Canción 🎤");
    const juce::var reply = call("tarnovelaPresetSave", {name, " lead vocals and more ", sound});

    EXPECT_EQ(keysOf(reply), "ok file dir items current");
    const juce::var item = reply["items"][0];
    EXPECT_EQ(keysOf(item), "name cat p file modified");
    EXPECT_EQ(item["name"].toString(), name);
    // The category is trimmed, put in capitals and shortened: of the 20 characters typed, 15 are
    // left.
    EXPECT_EQ(item["cat"].toString(), "LEAD VOCALS AND");
    EXPECT_EQ(jsonOf(item["p"]), jsonOf(sound));

    const juce::File file = folder.getChildFile(name + ".tarnovela");
    EXPECT_EQ(static_cast<juce::int64>(item["modified"]), file.getLastModificationTime().toMilliseconds());
    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    // Compares raw bytes, because parsing would hide whether the name was written as UTF-8 or as
    // escapes.
    EXPECT_THAT(std::string(bytes.begin(), bytes.end()),
                testing::StartsWith(
                    "{\n  \"format\": \"TARNOVELA preset\",\n  \"version\": 1,\n  \"name\": \"Canción 🎤\",\n"));
    EXPECT_EQ(keysOf(juce::JSON::parse(file)), "format version name cat saved p");
}

TEST_F(PresetStore, KeepsEveryNameInAFileThatLiesInTheFolderAndCanBeDeleted) {
    struct Case {
        juce::String typed, stored, stem;
    };
    const auto xs = [](int count) { return juce::String::repeatedString("x", count); };
    // The stored name is only trimmed and cut to 64 characters; the stem is made fit for a file
    // name. "A:B?" loses two characters, "..." has nothing left and becomes "Preset", and device
    // names such as "con" get an underscore, though "COM10" is none. A leading dot or tilde is
    // guarded after the slashes are gone: "../../up" becomes "....up" and then "_....up".
    const Case cases[] = {{"  My  Mix\t", "My  Mix", "My  Mix"},
                          {xs(70), xs(64), xs(64)},
                          {"...", "...", "Preset"},
                          {"Vox . .", "Vox . .", "Vox"},
                          {"A:B?", "A:B?", "AB"},
                          {"con", "con", "_con"},
                          {"COM1", "COM1", "_COM1"},
                          {"COM10", "COM10", "COM10"},
                          {"COMA", "COMA", "COMA"},
                          {"~root", "~root", "_~root"},
                          {"/~", "/~", "_~"},
                          {".quiet", ".quiet", "_.quiet"},
                          {"../../up", "../../up", "_....up"}};

    for (const auto& [typed, stored, stem] : cases) {
        SCOPED_TRACE(typed);
        const juce::var reply = save(typed);
        EXPECT_THAT(namesIn(reply), ElementsAre(stored));
        EXPECT_THAT(filesInFolder(), ElementsAre(stem + ".tarnovela"));
        // Deletes by the file name that the save reported, so the two must agree. It also empties
        // the folder for the next case.
        EXPECT_TRUE(call("tarnovelaPresetDelete", {reply["file"]})["ok"]);
        EXPECT_THAT(filesInFolder(), IsEmpty());
    }
    // Deleting moves a file to the trash and does not erase it.
    EXPECT_TRUE(root.getChildFile("data/Trash/files/AB.tarnovela").existsAsFile());
}

TEST_F(PresetStore, SaysWhyItDidNotSave) {
    // The exact keys matter: a failure carries an error and no exists, which belongs to a refusal
    // to overwrite.
    const auto errorOf = [&](const juce::Array<juce::var>& arguments) {
        const juce::var reply = call("tarnovelaPresetSave", arguments);
        EXPECT_EQ(keysOf(reply), "ok error dir items current");
        EXPECT_FALSE(reply["ok"]);
        return reply["error"].toString();
    };
    EXPECT_EQ(errorOf({}), "The preset needs a name");
    EXPECT_EQ(errorOf({" \t", "", sound}), "The preset needs a name");
    // A sound needs an object under mods; a number or an array there is not enough.
    for (const char* notASound : {"null", "{}", R"({"mods": 1})", R"({"mods": []})"})
        EXPECT_EQ(errorOf({"Vox", "", juce::JSON::parse(notASound)}), "Invalid UI state") << notASound;
    // Arguments are checked before anything touches the disk.
    EXPECT_FALSE(folder.exists());

    put("Presets", "a file in the folder's place");
    EXPECT_EQ(errorOf({"Vox", "", sound}), "Could not create the folder " + folder.getFullPathName());

    folder.deleteFile();
    // A folder with the preset's file name blocks the write. It is reported as a failed write, not
    // as a preset that exists.
    folder.getChildFile("Vox.tarnovela").createDirectory();
    EXPECT_EQ(errorOf({"Vox", "", sound}), "Could not write " + folder.getFullPathName() + "/Vox.tarnovela");
}

TEST_F(PresetStore, ReplacesAFileOnlyWhenToldAndOnlyByAWholeOne) {
    // "A/B" is filed as AB, so it meets this file although the preset inside has another name.
    const juce::File file = put("Presets/AB.tarnovela", presetText("Old"));

    const juce::var refusal = save("A/B");
    EXPECT_THAT(jsonOf(refusal), testing::StartsWith("{'ok': false, 'exists': true, 'file': 'AB.tarnovela', 'dir'"));
    EXPECT_THAT(namesIn(refusal), ElementsAre("Old"));

    // The lambda ends the full disk as soon as the save returns, before anything else is written.
    const juce::var failure = [&] {
        const FullDisk fullDisk;
        return save("A/B", true);
    }();
    EXPECT_EQ(failure["error"].toString(), "Could not write " + file.getFullPathName());
    // The old preset is still readable after the write broke off, so the file is not emptied
    // before the new text is complete.
    EXPECT_THAT(namesIn(failure), ElementsAre("Old"));

    EXPECT_THAT(namesIn(save("A/B", true)), ElementsAre("A/B"));
    // The failed attempt must not leave a partial file behind either.
    EXPECT_THAT(filesInFolder(), ElementsAre("AB.tarnovela"));
}

// The first six files are listed, the seven named "No" or nested too deeply are not. Order ignores
// case and compares numbers by value, so "abc" precedes "ABD" and "Take 2" precedes "Take 10". A
// preset without a name takes that of its file, and "Preset" if that is blank too.
TEST_F(PresetStore, ListsPresetsInNaturalOrderAndNothingElse) {
    constexpr int largestBytes = 1'048'576;
    put("Presets/1.tarnovela", presetText("Take 10"));
    put("Presets/2.TARNOVELA", presetText("Take 2"));
    put("Presets/.3.tarnovela", presetText("ABD"));
    put("Presets/abc.tarnovela", R"({"format": "TARNOVELA preset", "p": {"mods": {}}})");
    put("Presets/ .tarnovela", presetText(""));
    put("Presets/largest.tarnovela", paddedTo(largestBytes, presetText("Largest")));

    // One byte over the limit; the file before it has exactly 1,048,576 bytes and is accepted.
    put("Presets/oversized.tarnovela", paddedTo(largestBytes + 1, presetText("No")));
    // The format mark is compared with case, unlike the file extension.
    put("Presets/case.tarnovela", presetText("No").replace("TARNOVELA", "Tarnovela"));
    put("Presets/soundless.tarnovela", presetText("No").replace("mods", "nods"));
    put("Presets/cut.tarnovela", presetText("No").dropLastCharacters(1));
    put("Presets/deep.tarnovela", deepNesting);
    put("Presets/other.json", presetText("No"));
    put("Presets/below/nested.tarnovela", presetText("No"));

    EXPECT_THAT(namesIn(list()), ElementsAre("abc", "ABD", "Largest", "Preset", "Take 2", "Take 10"));
}

TEST_F(PresetStore, DeletesNothingButAPresetInItsFolder) {
    const juce::File outside = put("outside.tarnovela", "x");
    // The entry with a slash makes sub.tarnovela a folder, which below must be refused just like
    // the file in it.
    for (const char* name : {".hidden.tarnovela", "a:b.tarnovela", "a\\b.tarnovela", "notes.txt",
                             "sub.tarnovela/in.tarnovela", "LOUD.TARNOVELA"})
        put(juce::String{"Presets/"} + name, "x");

    EXPECT_FALSE(call("tarnovelaPresetDelete")["ok"]);
    for (const juce::String& name : juce::StringArray{
             "", "../outside.tarnovela", outside.getFullPathName(), ".hidden.tarnovela", "a:b.tarnovela",
             "a\\b.tarnovela", "notes.txt", "sub.tarnovela", "sub.tarnovela/in.tarnovela", "gone.tarnovela"})
        EXPECT_FALSE(call("tarnovelaPresetDelete", {name})["ok"]) << name;
    // Six files in the folder and the one outside. That there is no data folder shows that nothing
    // went to the trash.
    EXPECT_EQ(root.findChildFiles(juce::File::findFiles, true).size(), 7);
    EXPECT_FALSE(root.getChildFile("data").exists());

    EXPECT_THAT(jsonOf(call("tarnovelaPresetDelete", {"LOUD.TARNOVELA"})), testing::StartsWith("{'ok': true, 'dir'"));
}

TEST_F(PresetStore, ImportsUnderAFreeNameHoweverLongTheNameIs) {
    const juce::String longest = juce::String::repeatedString("x", 64);
    const juce::File vox = put("a.tarnovela", presetText("Vox"));
    const juce::File lengthy = put("b.tarnovela", presetText(longest));
    // A folder takes the name "Vox (3)", so the third copy has to move on to "Vox (4)".
    folder.getChildFile("Vox (3).tarnovela").createDirectory();

    EXPECT_EQ(jsonOf(bridge.importFiles({vox, vox, vox, lengthy, lengthy, lengthy})), "{'imported': 6, 'failed': 0}");

    // The suffix " (2)" takes four characters, so 60 are left of the name to stay within 64.
    const juce::String shortened = longest.substring(0, 60);
    EXPECT_THAT(namesIn(list()),
                UnorderedElementsAre("Vox", "Vox (2)", "Vox (4)", longest, shortened + " (2)", shortened + " (3)"));
}

TEST_F(PresetStore, CountsWhatItCouldNotImport) {
    const juce::File own = put("Presets/Own.tarnovela", presetText("Own"));
    // Differs from the preset folder only in case. On a case-sensitive file system it is another
    // folder, so its file has to be copied.
    const juce::File lookalike = put("presets/Other.tarnovela", presetText("Other"));
    // Within the size limit as it stands, and beyond it once it is written out line by line.
    const juce::File swelling = put("swelling.tarnovela", R"({"format": "TARNOVELA preset", "p": {"mods": {}, "v": [)" +
                                                              juce::String::repeatedString("0,", 200'000) + "0]}}");

    // A preset already in the folder counts as imported but is not copied again. The five failures
    // are the empty path, a folder, a missing file, the deep nesting and the swelling one, whose
    // 200,001 numbers pass the limit once each takes six bytes.
    const juce::var counts = bridge.importFiles(
        {juce::File{}, root, root.getChildFile("gone"), put("deep.tarnovela", deepNesting), swelling, own, lookalike});

    EXPECT_EQ(jsonOf(counts), "{'imported': 2, 'failed': 5}");
    EXPECT_THAT(filesInFolder(), UnorderedElementsAre("Own.tarnovela", "Other.tarnovela"));
}

TEST_F(PresetStore, ImportsWhatWasChosenInTheDialog) {
    putProgram("kdialog", "exit 1");
    putProgram("zenity", "exit 1");
    // JUCE's file chooser prefers kdialog when this variable marks a KDE session. Without it
    // zenity is run, the only one that the second half of the test replaces.
    unsetenv("KDE_FULL_SESSION");
    // An exit status of 1 is a cancelled dialog, which counts neither as an import nor as a
    // failure.
    EXPECT_THAT(jsonOf(call("tarnovelaPresetImport")), testing::StartsWith("{'imported': 0, 'failed': 0, 'dir'"));

    // Prints two paths joined by a colon, as zenity does for several chosen files; the second one
    // does not exist.
    putProgram("zenity", "echo " + put("a.tarnovela", presetText("Vox")).getFullPathName() + ":/gone.tarnovela");
    const juce::var reply = call("tarnovelaPresetImport");
    EXPECT_THAT(jsonOf(reply), testing::StartsWith("{'imported': 1, 'failed': 1, 'dir'"));
    EXPECT_THAT(namesIn(reply), ElementsAre("Vox"));
}

TEST_F(PresetStore, RevealsItsFolderAndAdmitsAFailure) {
    // Succeeds only if its first argument is exactly the folder.
    putProgram("xdg-open", "test \"$1\" = " + folder.getFullPathName());
    EXPECT_EQ(jsonOf(call("tarnovelaPresetReveal")), "true");

    // A file now stands where the folder should be. The script is unchanged, so the failure has to
    // come from the folder.
    folder.deleteFile();
    put("Presets", "a file in the folder's place");
    EXPECT_EQ(jsonOf(call("tarnovelaPresetReveal")), "false");
}

TEST_F(PresetStore, KeepsTheMarkWithTheProject) {
    const auto mark = makeObject({{"name", juce::String::fromUTF8("Canción 🎤")}, {"dirty", true}});
    EXPECT_TRUE(call("tarnovelaPresetMark", {mark}));
    // The mark is kept as one line of JSON text in the processor's state, which is how it gets
    // into a saved project.
    EXPECT_EQ(processor.apvts.state["uiPreset"].toString().toStdString(), R"({"name": "Canción 🎤", "dirty": true})");
    juce::MemoryBlock project;
    processor.getStateInformation(project);

    // A mark that cannot be read counts as none, and the listing still answers.
    for (const juce::String& damaged : {juce::String{"not JSON"}, deepNesting}) {
        processor.apvts.state.setProperty("uiPreset", damaged, nullptr);
        EXPECT_EQ(jsonOf(list()["current"]), "null");
    }

    processor.setStateInformation(project.getData(), static_cast<int>(project.getSize()));
    // Neither a text nor an array is a mark: the call answers true but leaves the stored one in
    // place. The argument list is built from a pointer and a count, so that the array stays a
    // single argument.
    for (const juce::var& noMark : {juce::var{"text"}, juce::JSON::parse("[1]")})
        EXPECT_TRUE(call("tarnovelaPresetMark", juce::Array<juce::var>{&noMark, 1}));
    EXPECT_EQ(jsonOf(list()["current"]), jsonOf(mark));
}

} // namespace
} // namespace tarnovela::test
