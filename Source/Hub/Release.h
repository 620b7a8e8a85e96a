#pragma once

#include "Hub/HubAddresses.h"

#include <compare>
#include <optional>

/// What the hub knows about versions of the plug-in, apart from network and window.
namespace tarnovela::hub {

struct ReleaseInfo {
    juce::String version;
    /// One item a line.
    juce::String notes;
    /// Empty unless it lies on one of the maker's hosts and comes with a digest.
    juce::String url;
    /// Lower case.
    juce::String sha256;
    /// In bytes.
    juce::int64 size = 0;
};

/// This platform's entry. Nothing when the text is no JSON object; a missing entry or member is only empty.
std::optional<ReleaseInfo> parseReleaseDocument(const juce::String& text, const HubAddresses& addresses);

/// The version in the text of a bundle's moduleinfo.json, or empty. It is not parsed as JSON, because the file is
/// JSON5.
juce::String parseModuleVersion(const juce::String& moduleInfo);

/// Number by number; what follows a part's digits is ignored, and a missing part counts as 0.
std::strong_ordering compareVersions(const juce::String& a, const juce::String& b);

/// `installedVersion` is empty when there is no plug-in.
bool isUpdateAvailable(const ReleaseInfo& release, const juce::String& installedVersion);

/// Directly in the temporary folder, whatever the version's text.
juce::File installerFileFor(const ReleaseInfo& release);

/// False for a file that cannot be read to its end.
bool hasDigest(const juce::File& file, const juce::String& sha256);

} // namespace tarnovela::hub
