/*
 * Builds the browser options shared by the embedded pages and installs the hook that supplies
 * their WebView2 environment.
 */
#include "Web/PageOptions.h"

#include "Platform/Folders.h"
#include "Web/EmbeddedResources.h"
#include "Web/WebViewEnvironment.h"

namespace tarnovela {

juce::WebBrowserComponent::Options createPageOptions(const juce::String& userDataFolderName, juce::Colour background) {
    // This is a global of JUCE's, set before the options are returned, so it is in place when a
    // browser is built from them. Repeated calls just store the same function again.
    juce::webViewEnvironmentFactory = createWebViewEnvironment;

    using Options = juce::WebBrowserComponent::Options;
    return Options{}
        .withBackend(Options::Backend::webview2)
        .withWinWebView2Options(Options::WinWebView2{}
                                    .withUserDataFolder(platform::temporaryFolder().getChildFile(userDataFolderName))
                                    .withBackgroundColour(background))
        .withNativeIntegrationEnabled()
        .withResourceProvider(getEmbeddedResource);
}

} // namespace tarnovela
