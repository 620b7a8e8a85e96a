/*
 * Reads a release document and the text of an installed bundle, and decides from the two versions
 * whether an update is on offer. An entry whose address or digest does not pass keeps its other
 * members but loses its url, and that empty url makes isUpdateAvailable answer no.
 * installerFileFor and hasDigest serve the step after that: a place for the installer, and a check
 * of its bytes against the digest.
 */
#include "Hub/Release.h"

#include "Parsing/GuardedParsing.h"
#include "Parsing/JsonObjects.h"
#include "Platform/Folders.h"
#include "Platform/Name.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tarnovela::hub {
namespace {

constexpr int sha256Characters = 64;

juce::int64 readSize(const juce::var& size) {
    // Just below 2^63, about 9.22e18, because converting a double beyond the range of int64 is
    // undefined. A size of 1e19 reads as 0, and so does NaN, for which the comparison is false.
    constexpr double beyondInt64 = 9.2e18;
    return std::abs(static_cast<double>(size)) < beyondInt64 ? static_cast<juce::int64>(size) : 0;
}

/// Like `atoi`, but defined for numbers of any length.
long long leadingNumber(const juce::String& part) { return std::strtoll(part.toRawUTF8(), nullptr, 10); }

} // namespace

std::optional<ReleaseInfo> parseReleaseDocument(const juce::String& text, const HubAddresses& addresses) {
    const auto document = parseGuardedJson(text);
    if (!isJsonObject(document)) return std::nullopt;

    const auto& entry = document[platform::platformName];
    ReleaseInfo release{.version = entry["version"].toString(),
                        .notes = entry["notes"].toString(),
                        .url = entry["url"].toString(),
                        .sha256 = entry["sha256"].toString().toLowerCase(),
                        .size = readSize(entry["size"])};
    // Only the length of the digest is tested; 64 characters that are no hex digits pass here but
    // never match in hasDigest.
    if (!addresses.isAllowedDownloadUrl(release.url) || release.sha256.length() != sha256Characters)
        release.url.clear();
    return release;
}

juce::String parseModuleVersion(const juce::String& moduleInfo) {
    // From `"Version": "1.2.0",` the steps leave `: "1.2.0",`, then `1.2.0",`, then `1.2.0`.
    // Without the key the first step already gives an empty text.
    return moduleInfo.fromFirstOccurrenceOf("\"Version\"", false, false)
        .fromFirstOccurrenceOf("\"", false, false)
        .upToFirstOccurrenceOf("\"", false, false)
        .trim();
}

std::strong_ordering compareVersions(const juce::String& a, const juce::String& b) {
    const auto partsOfA = juce::StringArray::fromTokens(a, ".", "");
    const auto partsOfB = juce::StringArray::fromTokens(b, ".", "");
    // An index past the end of a StringArray gives an empty text, which reads as 0, so "1.2"
    // equals "1.2.0", while "1.10" comes after "1.9".
    for (int i = 0; i < std::max(partsOfA.size(), partsOfB.size()); ++i)
        if (const auto order = leadingNumber(partsOfA[i]) <=> leadingNumber(partsOfB[i]); std::is_neq(order))
            return order;
    return std::strong_ordering::equal;
}

bool isUpdateAvailable(const ReleaseInfo& release, const juce::String& installedVersion) {
    if (release.url.isEmpty()) return false;
    return installedVersion.isEmpty() || std::is_lt(compareVersions(installedVersion, release.version));
}

juce::File installerFileFor(const ReleaseInfo& release) {
    const auto version = juce::File::createLegalFileName(release.version);
    return platform::temporaryFolder().getChildFile("TARNOVELA-Setup-" + version + ".exe");
}

bool hasDigest(const juce::File& file, const juce::String& sha256) {
    // The framework's digest of a file is all zeros when the file does not open, and a document could name that.
    juce::FileInputStream stream{file};
    if (stream.failedToOpen()) return false;
    const juce::SHA256 digest{stream};
    // A read that breaks off still yields a digest of the part read, so status and end are checked
    // first. The comparison is case-sensitive and needs `sha256` in lower case.
    return stream.getStatus().wasOk() && stream.isExhausted() && digest.toHexString() == sha256;
}

} // namespace tarnovela::hub
