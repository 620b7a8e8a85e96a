/*
 * Finds the folders that the program uses, asking the system first and falling back to another
 * place when it gives no answer.
 */
#include "Platform/Folders.h"

namespace tarnovela::platform {
namespace {

#if JUCE_WINDOWS
constexpr auto usualVst3Folder = "C:\\Program Files\\Common Files\\VST3";
#else
constexpr auto usualVst3Folder = "~/.vst3";
#endif

juce::File specialFolderOr(juce::File::SpecialLocationType wanted, juce::File::SpecialLocationType standIn) {
    // JUCE reports an unknown location as an empty File, which would make a useless parent for
    // getChildFile.
    const auto folder = juce::File::getSpecialLocation(wanted);
    return folder != juce::File{} ? folder : juce::File::getSpecialLocation(standIn);
}

} // namespace

juce::File documentsFolder() {
    return specialFolderOr(juce::File::userDocumentsDirectory, juce::File::userHomeDirectory);
}

juce::File applicationDataFolder() {
    return specialFolderOr(juce::File::userApplicationDataDirectory, juce::File::tempDirectory);
}

juce::File temporaryFolder() { return juce::File::getSpecialLocation(juce::File::tempDirectory); }

juce::File vst3Folder() {
    // On Windows this variable names the 64-bit common folder even in a 32-bit process. Where it
    // is not set, the empty default is no absolute path and the usual folder is taken.
    const auto commonFiles = juce::SystemStats::getEnvironmentVariable("CommonProgramW6432", {});
    if (!juce::File::isAbsolutePath(commonFiles)) return juce::File{usualVst3Folder};
    return juce::File{commonFiles}.getChildFile("VST3");
}

} // namespace tarnovela::platform
