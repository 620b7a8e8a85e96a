/*
 * Runs the desktop functions against a scratch home folder: files go to a trash inside it, and
 * small shell scripts play the opener and the started programs. A script reports by writing a line
 * to a file in that home, which the test then waits for. The environment variables are set before
 * each test body, so the code under test and the scripts see the same folders.
 */
#include "Platform/Desktop.h"

#include "support/ScratchFolder.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <unistd.h>

namespace tarnovela::platform {
namespace {

/// Everything that a shell would act on.
constexpr auto hostileName = "a b;$(touch pwned) `touch pwned` \"'&";

// The scratch folder must be the first member, since the others are initialised from its path.
struct Desktop : testing::Test {
    juce::File write(const juce::String& path, const juce::String& text) const {
        const auto file = home / path;
        EXPECT_TRUE(file.create() && file.appendText(text, false, false, "\n"));
        return file;
    }

    void installOpener(const juce::String& script) const {
        write("bin/xdg-open", "#!/bin/sh\n" + script + "\n").setExecutePermission(true);
    }

    /// The line that a started program writes to `~/said`.
    juce::String awaitWhatItSaid() const {
        // Waits up to 6000 times 10 ms, a minute, and then returns an empty line. The file is
        // deleted so that the next wait cannot read an old answer.
        const auto said = home / "said";
        for (int tries = 0; tries < 6000 && said.getSize() == 0; ++tries) juce::Thread::sleep(10);
        const auto line = said.loadFileAsString().trimEnd();
        said.deleteFile();
        return line;
    }

    test::ScratchFolder home;
    test::ScopedVariable homeVariable{"HOME", home.path().getFullPathName()};
    test::ScopedVariable dataHome{"XDG_DATA_HOME", ""};
    // With only this folder to search, the opener exists just when a test installs it. The scripts
    // therefore keep to what the shell has built in.
    test::ScopedVariable searchPath{"PATH", (home / "bin").getFullPathName()};
    juce::File trash = home / ".local/share/Trash";
};

TEST_F(Desktop, TheFirstFileMakesTheTrashAndANamesakeKeepsItsOwnPlace) {
    const juce::String name{juce::CharPointer_UTF8{"Canción 100%.tarnovela"}};
    for (const char* content : {"first", "second"}) {
        EXPECT_TRUE(moveToTrash(write(name, content)));
        EXPECT_FALSE((home / name).exists());
    }

    EXPECT_EQ(trash.getChildFile("files/" + name).loadFileAsString(), "first");
    // The name has a single dot, so the second file is expected as "Canción 100%.2.tarnovela".
    EXPECT_EQ(trash.getChildFile("files/" + name.replace(".", ".2.")).loadFileAsString(), "second");
    // The path is percent-encoded byte by byte: ó becomes %C3%B3, the space %20 and the percent
    // sign %25.
    EXPECT_THAT(
        trash.getChildFile("info/" + name + ".trashinfo").loadFileAsString().toStdString(),
        testing::MatchesRegex("\\[Trash Info]\nPath=/.*/Canci%C3%B3n%20100%25.tarnovela\nDeletionDate=.{19}\n"));
}

TEST_F(Desktop, WhatCannotGoToTheTrashIsReportedAndKept) {
    EXPECT_FALSE(moveToTrash(home / "missing"));

    // A plain file where the trash folder belongs keeps it from being made, and the preset must
    // survive the failure.
    write(".local/share/Trash", "a file is in the way");
    const auto file = write("preset", "mine");
    EXPECT_FALSE(moveToTrash(file));
    EXPECT_EQ(file.loadFileAsString(), "mine");
}

TEST_F(Desktop, TheOpenerGetsItsTargetAsOneUntouchedArgument) {
    // Writes the number of arguments before the first one, so a path split at its spaces would not
    // begin with 1.
    installOpener(R"(printf '%s\n' "$# $1" >"$HOME/said")");
    const auto item = write(juce::String{hostileName} + "/item", "");
    const auto folder = item.getParentDirectory();

    EXPECT_TRUE(openFolder(folder));
    EXPECT_EQ(awaitWhatItSaid(), "1 " + folder.getFullPathName());
    EXPECT_TRUE(revealInFileManager(item));
    EXPECT_EQ(awaitWhatItSaid(), "1 " + folder.getFullPathName());
    EXPECT_FALSE(openFolder(home / "missing"));
    EXPECT_FALSE(revealInFileManager(home / "missing"));
}

TEST_F(Desktop, AMissingOrFailingOpenerIsReported) {
    EXPECT_FALSE(openFolder(home.path()));
    // The opener starts properly here and fails afterwards, so the result has to come from its
    // exit status.
    installOpener("exit 3");
    EXPECT_FALSE(openFolder(home.path()));
}

TEST_F(Desktop, AProgramStartsUnderAnyNameAndWithoutOurDescriptors) {
    // F_DUPFD gives the lowest free descriptor from 100 up, without close-on-exec, so a child
    // would inherit it by default. The script looks for that number among its own descriptors and
    // adds "leaked" to its name if it is there.
    const int inheritable = fcntl(STDERR_FILENO, F_DUPFD, 100);
    const auto program = write(hostileName, "#!/bin/sh\n[ -e /proc/self/fd/" + juce::String{inheritable} +
                                                " ] && seen=leaked\necho \"$0$seen\" >\"$HOME/said\"\n");

    EXPECT_TRUE(startProgram(program));
    EXPECT_EQ(awaitWhatItSaid(), program.getFullPathName());
    close(inheritable);
}

TEST_F(Desktop, WhatIsNoProgramDoesNotStart) {
    EXPECT_FALSE(startProgram(home / "missing"));
    // The file has neither execute permission nor an interpreter line, and must not be handed to a
    // shell instead.
    EXPECT_FALSE(startProgram(write("text", "echo only a shell would run this\n")));
}

} // namespace
} // namespace tarnovela::platform
