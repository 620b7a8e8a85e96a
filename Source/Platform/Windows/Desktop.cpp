/*
 * Passes desktop requests on to JUCE, some only after a look at the disk.
 */
#include "Platform/Desktop.h"

namespace tarnovela::platform {

// JUCE reports success for a missing file, hence the check before it.
bool moveToTrash(const juce::File& file) { return file.exists() && file.moveToTrash(); }

bool openFolder(const juce::File& folder) { return folder.isDirectory() && folder.startAsProcess(); }

bool revealInFileManager(const juce::File& item) {
    if (!item.exists()) return false;
    // This returns nothing, so true means only that the item existed.
    item.revealToUser();
    return true;
}

bool openLink(const juce::String& link) { return juce::URL{link}.launchInDefaultBrowser(); }

bool startProgram(const juce::File& program) { return program.startAsProcess(); }

} // namespace tarnovela::platform
