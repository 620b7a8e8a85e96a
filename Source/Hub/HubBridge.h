#pragma once

#include "Hub/Release.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

namespace tarnovela::hub {

/// The page's link to this machine and to the maker's servers. It lives on the message thread; only `progress` and
/// `finished` run on the download's.
class HubBridge final : private juce::URL::DownloadTaskListener {
public:
    using Options = juce::WebBrowserComponent::Options;
    using Completion = juce::WebBrowserComponent::NativeFunctionCompletion;
    using ReleaseInfo = hub::ReleaseInfo;

    explicit HubBridge(HubAddresses makersAddresses);
    ~HubBridge() override;

    /// Adds hubInfo, hubCheckUpdate, hubInstallUpdate and hubOpen.
    Options withNativeFunctions(const Options& options);

    /// Where the `hubUpdate` events go.
    void setBrowser(juce::WebBrowserComponent* pageHost) { browser = pageHost; }

    /// Answers later, from the message loop, unless the bridge has gone by then.
    void checkForUpdate(const Completion& completion);

    /// Empty when no plug-in is installed.
    static juce::String getInstalledPluginVersion();

private:
    struct CheckResult {
        ReleaseInfo release;
        juce::String error;
    };

    static CheckResult fetchLatestRelease(const HubAddresses& maker);
    void handleUpdateCheckResult(const CheckResult& result, const Completion& completion);

    void installUpdate();
    void progress(juce::URL::DownloadTask*, juce::int64 bytesDownloaded, juce::int64 totalLength) override;
    void finished(juce::URL::DownloadTask* task, bool success) override;
    void postProgress(double fraction);
    void handleDownloadResult(const juce::String& error);
    void discardDownload();
    void failInstallation(const juce::String& message);
    void emitUpdate(const juce::String& phase, double fraction, const juce::String& message = {});

    juce::var describeHub() const;
    bool open(const juce::String& target) const;

    const HubAddresses addresses;
    juce::WebBrowserComponent* browser = nullptr;
    /// From the last check that answered.
    ReleaseInfo release;

    /// These two stay as they are for as long as `downloadTask` exists, because its thread reads them.
    ReleaseInfo releaseBeingInstalled;
    juce::File installerFile;
    /// Kept until the installation has failed, so that no second download can replace a file between its verification
    /// and its start.
    std::unique_ptr<juce::URL::DownloadTask> downloadTask;
    bool installerStarted = false;

    /// Read and written on the message thread only; other threads just carry a copy there.
    const std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    JUCE_DECLARE_NON_COPYABLE(HubBridge)
};

} // namespace tarnovela::hub
