/*
 * Creates a WebView2 environment by trying combinations of user-data folder and browser runtime
 * until one loads. The public overload supplies the real loader and application data folder, and
 * the other takes both as arguments. Every attempt leaves a line in webview2.log, including the
 * one that succeeds.
 */
#include "Web/WebViewEnvironment.h"

#include "Platform/Folders.h"

#include <algorithm>

namespace tarnovela {
namespace {

using Options = juce::WebBrowserComponent::Options;
using Attempt = platform::WebViewLoader::Attempt;

juce::Array<juce::File> listUserDataFolders(const Options& options, const juce::File& ownFolder) {
    juce::Array<juce::File> folders;
    const auto configured = options.getWinWebView2BackendOptions().getUserDataFolder();
    // A default-constructed File means that the options name no folder, so only the own folder is
    // tried.
    if (configured != juce::File{}) folders.add(configured);
    folders.add(ownFolder.getChildFile("WebView2"));
    return folders;
}

/// Descending order of text, not of versions: 99.0 comes before 120.0.
bool compareRuntimeFolders(const juce::File& a, const juce::File& b) {
    return a.getFileName().compare(b.getFileName()) > 0;
}

juce::StringArray listRuntimes(const platform::WebViewLoader& loader) {
    juce::StringArray runtimes;
    // The empty entry comes first and names no particular runtime; the log shows it as "auto".
    // Installed runtimes follow as explicit paths.
    runtimes.add({});
    for (const auto& location : loader.runtimeLocations()) {
        auto folders = location.findChildFiles(juce::File::findDirectories, false);
        std::sort(folders.begin(), folders.end(), compareRuntimeFolders);
        for (const auto& folder : folders)
            if (folder.getChildFile("msedgewebview2.exe").existsAsFile()) runtimes.add(folder.getFullPathName());
    }
    return runtimes;
}

juce::String describe(const Attempt& attempt, const juce::String& runtime, const juce::File& userDataFolder) {
    // The cast to unsigned keeps a negative result at eight hex digits: E_ACCESSDENIED is written
    // as 0x80070005, and a result of 0 as 0x00000000.
    return "hr=0x" + juce::String::toHexString(static_cast<std::uint32_t>(attempt.result)).paddedLeft('0', 8) +
           " env=" + (attempt.environment != nullptr ? "1" : "0") +
           " runtime=" + (runtime.isEmpty() ? juce::String{"auto"} : runtime) +
           " udf=" + userDataFolder.getFullPathName();
}

void appendLine(const juce::File& log, const juce::String& line) {
    // The stream does not create missing folders itself. It opens an existing file at its end, so
    // earlier lines are kept. If it cannot be opened, the line is dropped and the attempts go on.
    log.getParentDirectory().createDirectory();
    juce::FileOutputStream stream{log};
    if (stream.openedOk()) stream << line << "\r\n";
}

} // namespace

std::optional<juce::WebViewEnvironment> createWebViewEnvironment(const Options& options) {
    // The loader is a temporary that lives until the end of this full expression, which covers the
    // whole call.
    return createWebViewEnvironment(options, *platform::createWebViewLoader(), platform::applicationDataFolder());
}

std::optional<juce::WebViewEnvironment>
createWebViewEnvironment(const Options& options, platform::WebViewLoader& loader, const juce::File& applicationData) {
    const auto ownFolder = applicationData.getChildFile("TarnovelaPlugin");
    const auto runtimes = listRuntimes(loader);

    for (const auto& folder : listUserDataFolders(options, ownFolder)) {
        folder.createDirectory();
        // The runtimes are the inner loop: with two folders and two installed runtimes there are
        // up to 2 * 3 = 6 attempts, the first three of them in the first folder.
        for (const auto& runtime : runtimes) {
            const auto attempt = loader.load(runtime, folder);
            appendLine(ownFolder.getChildFile("webview2.log"), describe(attempt, runtime, folder));
            // A result of zero or above is success by the HRESULT convention, and failures are
            // negative.
            if (attempt.result >= 0) return attempt.environment;
        }
    }
    return std::nullopt;
}

} // namespace tarnovela
