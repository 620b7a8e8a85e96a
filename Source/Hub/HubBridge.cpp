/*
 * Answers the page's calls and carries an update from check to installer. A check fetches the
 * release document on a thread of its own and stores the outcome on the message thread. An
 * installation downloads the file of that stored release, compares its digest, starts it and then
 * quits the hub. Results from other threads reach the bridge's handlers only through
 * `postWhileAlive`, and the page follows an installation through `hubUpdate` events.
 */
#include "Hub/HubBridge.h"

#include "Parsing/JsonObjects.h"
#include "Platform/Desktop.h"
#include "Platform/Folders.h"
#include "Platform/Name.h"

#include <algorithm>

namespace tarnovela::hub {
namespace {

constexpr int checkTimeoutMs = 10000;
constexpr int maxRedirects = 5;
/// Long enough to read that the installer is opening.
constexpr int quitDelayMs = 1500;

/// The page looks its translations up by these texts.
namespace messages {
constexpr auto noConnection = "No connection.";
constexpr auto unreadableDocument = "Could not read the update information.";
constexpr auto noInstaller = "There is no installer available yet.";
constexpr auto downloadNotStarted = "Could not start the download.";
constexpr auto downloadFailed = "The download failed. Check your connection and try again.";
constexpr auto damagedDownload = "The downloaded file is damaged. Please try again.";
constexpr auto installerNotStarted = "Could not open the installer.";
} // namespace messages

using Arguments = juce::Array<juce::var>;

// The flag is tested on the message thread, where the destructor clears it, so the bridge cannot
// go between test and action. The shared pointer keeps the flag itself readable after the bridge
// has gone.
void postWhileAlive(const std::shared_ptr<bool>& alive, const std::function<void()>& action) {
    juce::MessageManager::callAsync([alive, action] {
        if (*alive) action();
    });
}

juce::File pluginBundle() { return platform::vst3Folder().getChildFile("Tarnovela Plugin.vst3"); }

// Without an installed bundle there is nothing to highlight, so the folder that would hold it is
// opened instead.
bool showPlugins() {
    const auto bundle = pluginBundle();
    return bundle.exists() ? platform::revealInFileManager(bundle) : platform::openFolder(platform::vst3Folder());
}

} // namespace

HubBridge::HubBridge(HubAddresses makersAddresses) : addresses(std::move(makersAddresses)) {}

HubBridge::~HubBridge() {
    *alive = false;
    // Once the installer has started, its file has to stay on disk. In any other case an
    // unfinished or unused download is removed.
    if (downloadTask != nullptr && !installerStarted) discardDownload();
    // Its thread reads other members, and so has to end first.
    downloadTask.reset();
}

HubBridge::Options HubBridge::withNativeFunctions(const Options& options) {
    return options
        .withNativeFunction("hubInfo", [this](const Arguments&, const Completion& answer) { answer(describeHub()); })
        .withNativeFunction("hubCheckUpdate",
                            [this](const Arguments&, const Completion& answer) { checkForUpdate(answer); })
        .withNativeFunction("hubInstallUpdate",
                            [this](const Arguments&, const Completion& answer) {
                                // The page gets its answer at once, whatever becomes of the
                                // installation; progress and errors follow as events.
                                installUpdate();
                                answer(true);
                            })
        .withNativeFunction("hubOpen", [this](const Arguments& arguments, const Completion& answer) {
            // A call without arguments yields an empty text here, which matches no target and
            // answers false.
            answer(open(arguments[0].toString()));
        });
}

juce::String HubBridge::getInstalledPluginVersion() {
    return parseModuleVersion(pluginBundle().getChildFile("Contents/Resources/moduleinfo.json").loadFileAsString());
}

juce::var HubBridge::describeHub() const {
    const auto pluginVersion = getInstalledPluginVersion();
    return makeObject({{"hubVersion", juce::JUCEApplicationBase::getInstance()->getApplicationVersion()},
                       {"pluginVersion", pluginVersion},
                       {"pluginInstalled", pluginVersion.isNotEmpty()},
                       {"platform", platform::platformName},
                       {"supportEmail", addresses.supportAddress}});
}

// The page names a target and cannot pass an address of its own; an unknown name opens nothing.
bool HubBridge::open(const juce::String& target) const {
    if (target == "plugins") return showPlugins();
    if (target == "support") return platform::openLink("mailto:" + addresses.supportAddress);
    if (target == "site") return platform::openLink(addresses.siteUrl);
    return false;
}

void HubBridge::checkForUpdate(const Completion& completion) {
    const auto post = [this, stillAlive = alive, completion](const CheckResult& result) {
        postWhileAlive(stillAlive, [this, result, completion] { handleUpdateCheckResult(result, completion); });
    };
    // The thread works on its own copy of the addresses, because the bridge may be gone before the
    // request ends. `this` travels along, but is used only after the flag has been tested. If no
    // thread can be started, the page still gets an answer.
    if (!juce::Thread::launch([post, ownAddresses = addresses] { post(fetchLatestRelease(ownAddresses)); }))
        post({{}, messages::noConnection});
}

HubBridge::CheckResult HubBridge::fetchLatestRelease(const HubAddresses& maker) {
    const auto options = juce::URL::InputStreamOptions{juce::URL::ParameterHandling::inAddress}
                             .withConnectionTimeoutMs(checkTimeoutMs)
                             .withNumRedirectsToFollow(maxRedirects);
    const auto response = juce::URL{maker.releasesUrl()}.createInputStream(options);
    if (response == nullptr) return {{}, messages::noConnection};

    const auto latest = parseReleaseDocument(response->readEntireStreamAsString(), maker);
    if (!latest) return {{}, messages::unreadableDocument};
    return {*latest, {}};
}

void HubBridge::handleUpdateCheckResult(const CheckResult& result, const Completion& completion) {
    // A failed check stores an empty release too, so an earlier result is forgotten and
    // `installUpdate` then reports that there is no installer.
    release = result.release;
    completion(makeObject({{"ok", result.error.isEmpty()},
                           {"error", result.error},
                           {"latest", release.version},
                           {"notes", release.notes},
                           {"size", release.size},
                           {"downloadable", release.url.isNotEmpty()},
                           {"available", isUpdateAvailable(release, getInstalledPluginVersion())}}));
}

void HubBridge::installUpdate() {
    // The task is kept after a successful download as well, so a repeated request is ignored until
    // a failure clears it.
    if (downloadTask != nullptr) return;
    if (release.url.isEmpty()) return emitUpdate("error", 0.0, messages::noInstaller);

    // A later check may replace `release` while the download's thread is reading, so the
    // installation works from its own copy.
    releaseBeingInstalled = release;
    installerFile = installerFileFor(release);
    emitUpdate("download", 0.0);

    // The framework would append to a file that cannot be deleted, such as another user's.
    if (installerFile.deleteFile())
        downloadTask =
            juce::URL{release.url}.downloadToFile(installerFile, juce::URL::DownloadTaskOptions{}.withListener(this));
    // Covers both a file that could not be deleted and a download that did not start, since the
    // task is null in either case.
    if (downloadTask == nullptr) failInstallation(messages::downloadNotStarted);
}

void HubBridge::progress(juce::URL::DownloadTask*, juce::int64 bytesDownloaded, juce::int64 totalLength) {
    // A server may not state a length, and then the size from the release document serves. With 25
    // of 100 bytes the fraction is 0.25; with neither size known it stays 0.
    const auto expectedBytes = totalLength > 0 ? totalLength : releaseBeingInstalled.size;
    postProgress(expectedBytes > 0 ? static_cast<double>(bytesDownloaded) / static_cast<double>(expectedBytes) : 0.0);
}

void HubBridge::finished(juce::URL::DownloadTask* task, bool success) {
    juce::String error = messages::downloadFailed;
    if (success && !task->hadError() && installerFile.existsAsFile()) {
        // The framework reports before each read, so never the end, which is the page's cue for "Verificando".
        postProgress(1.0);
        error = hasDigest(installerFile, releaseBeingInstalled.sha256) ? "" : messages::damagedDownload;
    }
    // A failure destroys the task, which its own thread must not do from inside this callback, so
    // the result is handled on the message thread. The digest has been computed by then, without
    // blocking the window.
    postWhileAlive(alive, [this, error] { handleDownloadResult(error); });
}

void HubBridge::postProgress(double fraction) {
    // The size from the release document may be smaller than the real file: 110 bytes of an
    // expected 100 would give 1.1, which is sent as 1.
    postWhileAlive(alive, [this, fraction] { emitUpdate("download", std::clamp(fraction, 0.0, 1.0)); });
}

void HubBridge::handleDownloadResult(const juce::String& error) {
    if (error.isNotEmpty()) return failInstallation(error);

    emitUpdate("launch", 1.0);
    // From here on the destructor leaves the file alone. The delayed quit captures nothing, so it
    // does not depend on the bridge still being there.
    installerStarted = platform::startProgram(installerFile);
    if (!installerStarted) return failInstallation(messages::installerNotStarted);
    juce::Timer::callAfterDelay(quitDelayMs, [] { juce::JUCEApplicationBase::quit(); });
}

// The task goes first, because its thread may still be writing the file and reading the members
// that describe it.
void HubBridge::discardDownload() {
    downloadTask.reset();
    installerFile.deleteFile();
}

// Clearing the task also reopens `installUpdate`, so the page can try again after the error.
void HubBridge::failInstallation(const juce::String& message) {
    discardDownload();
    emitUpdate("error", 0.0, message);
}

void HubBridge::emitUpdate(const juce::String& phase, double fraction, const juce::String& message) {
    if (browser == nullptr) return;
    browser->emitEventIfBrowserIsVisible("hubUpdate",
                                         makeObject({{"phase", phase}, {"progress", fraction}, {"message", message}}));
}

} // namespace tarnovela::hub
