#pragma once

#include <juce_core/juce_core.h>

namespace tarnovela::hub {

/// Where the maker is reached. The shipped program takes these from its build settings and from nowhere else.
struct HubAddresses {
    /// Without a trailing "/".
    juce::String siteUrl;
    /// Ends in "/", so that no other host's name can begin with it.
    juce::String downloadHostUrl;
    juce::String supportAddress;

    juce::String releasesUrl() const { return siteUrl + "/releases/latest.json"; }

    bool isAllowedDownloadUrl(const juce::String& url) const {
        return url.startsWith(siteUrl + "/downloads/") || url.startsWith(downloadHostUrl);
    }
};

} // namespace tarnovela::hub
