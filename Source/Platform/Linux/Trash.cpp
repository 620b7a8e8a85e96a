// The home trash of the freedesktop.org convention: the file goes to files/, and a note in info/ lets the file manager
// put it back.
#include "Platform/Desktop.h"

#include <sys/stat.h>

#include <cstdio>
#include <optional>

namespace tarnovela::platform {
namespace {

constexpr int maxNamesakes = 10000;

juce::File trashFolder() {
    const auto dataHome = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
    // The variable counts only when it holds an absolute path. Unset or relative, it gives way to
    // ~/.local/share, where juce::File puts the home folder for the tilde.
    return juce::File{dataHome.startsWithChar('/') ? dataHome : "~/.local/share"}.getChildFile("Trash");
}

bool createTrash(const juce::File& trash) {
    if (!trash.getParentDirectory().createDirectory()) return false;
    // Made with rights for the owner alone, which createDirectory would not see to. On a folder
    // that exists, mkdir fails and changes nothing, so its result goes unread.
    mkdir(trash.getFullPathName().toRawUTF8(), S_IRWXU);
    return trash.getChildFile("files").createDirectory() && trash.getChildFile("info").createDirectory();
}

juce::String restorationNote(const juce::File& file) {
    // Escaping as a parameter encodes the slashes too, so they are put back: /home/a b becomes
    // %2Fhome%2Fa%20b, then /home/a%20b.
    const auto path = juce::URL::addEscapeChars(file.getFullPathName(), true).replace("%2F", "/");
    const auto now = juce::Time::getCurrentTime().formatted("%Y-%m-%dT%H:%M:%S");
    return "[Trash Info]\nPath=" + path + "\nDeletionDate=" + now + "\n";
}

/// Fails when the file exists: creating the note is what reserves a name against other programs.
bool writeNewFile(const juce::File& file, const juce::String& text) {
    std::FILE* stream = std::fopen(file.getFullPathName().toRawUTF8(), "wxe");
    if (stream == nullptr) return false;
    const bool written = std::fputs(text.toRawUTF8(), stream) >= 0;
    // Buffered text may fail to reach the disk only on closing. fclose stands first so that the
    // stream is closed after a failed write as well.
    if (std::fclose(stream) == 0 && written) return true;
    file.deleteFile();
    return false;
}

struct Place {
    juce::File item, note;
};

// For song.wav it tries song.wav, song.2.wav and so on up to song.10000.wav, and returns nothing
// when all are taken.
std::optional<Place> findFreePlace(const juce::File& trash, const juce::File& file) {
    for (int number = 1; number <= maxNamesakes; ++number) {
        const auto suffix = number > 1 ? "." + juce::String{number} : juce::String{};
        const auto name = file.getFileNameWithoutExtension() + suffix + file.getFileExtension();
        Place place{trash.getChildFile("files/" + name), trash.getChildFile("info/" + name + ".trashinfo")};
        // An item without a note counts as taken too, since moveFileTo would replace it.
        if (!place.item.exists() && !place.note.exists()) return place;
    }
    return std::nullopt;
}

} // namespace

bool moveToTrash(const juce::File& file) {
    const auto trash = trashFolder();
    if (!file.exists() || !createTrash(trash)) return false;

    const auto place = findFreePlace(trash, file);
    // The note goes first, to hold the name before the file moves there.
    if (!place || !writeNewFile(place->note, restorationNote(file))) return false;
    if (file.moveFileTo(place->item)) return true;
    // Left behind, the note would describe an item that never arrived.
    place->note.deleteFile();
    return false;
}

} // namespace tarnovela::platform
