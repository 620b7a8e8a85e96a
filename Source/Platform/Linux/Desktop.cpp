#include "Platform/Desktop.h"

#include "Platform/Linux/Programs.h"

#include <sys/stat.h>

namespace tarnovela::platform {
namespace {

/// The opener usually ends at once with its verdict, but on a bare window manager it lasts as long as what it opened.
constexpr std::chrono::seconds openerWatchTime{2};

bool openWithDesktop(const juce::String& target) {
    return startDetached({"xdg-open", target.toStdString()}, openerWatchTime);
}

} // namespace

bool openFolder(const juce::File& folder) { return folder.isDirectory() && openWithDesktop(folder.getFullPathName()); }

bool revealInFileManager(const juce::File& item) { return item.exists() && openFolder(item.getParentDirectory()); }

bool openLink(const juce::String& link) { return openWithDesktop(link); }

bool startProgram(const juce::File& program) {
    const auto path = program.getFullPathName().toStdString();
    return program.existsAsFile() && chmod(path.c_str(), S_IRWXU) == 0 && startDetached({path});
}

} // namespace tarnovela::platform
