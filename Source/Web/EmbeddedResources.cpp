/*
 * Serves the page's files out of the data compiled into the binary. A request path is reduced to a
 * bare file name, that name is matched to a resource, and the bytes are returned with a MIME type
 * chosen by the name's ending. An unknown name gives an empty optional.
 */
#include "Web/EmbeddedResources.h"

#include <BinaryData.h>

#include <span>

namespace tarnovela {
namespace {

struct FileType {
    const char* ending;
    const char* mimeType;
};

constexpr FileType fileTypes[] = {
    {".html", "text/html"},    {".js", "text/javascript"}, {".css", "text/css"},
    {".svg", "image/svg+xml"}, {".png", "image/png"},      {".woff2", "font/woff2"},
};

// The query is cut off first, since a slash inside it would otherwise count as the last one:
// "/ui/app.js?from=/x" gives "app.js", not "x". A path of "/" leaves nothing and becomes
// "index.html".
juce::String requestedFileName(const juce::String& path) {
    const auto name = path.upToFirstOccurrenceOf("?", false, false).fromLastOccurrenceOf("/", false, false);
    return name.isEmpty() ? "index.html" : name;
}

const char* findResourceName(const juce::String& fileName) {
    // The two BinaryData arrays run in parallel, so the index of the original file name also finds
    // the resource name. The comparison is case-sensitive and the first match wins.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (fileName == BinaryData::originalFilenames[i]) return BinaryData::namedResourceList[i];
    return nullptr;
}

} // namespace

std::optional<juce::WebBrowserComponent::Resource> getEmbeddedResource(const juce::String& path) {
    const auto fileName = requestedFileName(path);
    const char* resourceName = findResourceName(fileName);
    if (resourceName == nullptr) return std::nullopt;

    int size = 0;
    const char* data = BinaryData::getNamedResource(resourceName, size);
    if (data == nullptr) return std::nullopt;

    const auto bytes = std::as_bytes(std::span{data, static_cast<std::size_t>(size)});
    // Copies the bytes, so the Resource owns its data.
    return juce::WebBrowserComponent::Resource{{bytes.begin(), bytes.end()}, getMimeTypeForFile(fileName)};
}

juce::String getMimeTypeForFile(const juce::String& fileName) {
    for (const auto& [ending, mimeType] : fileTypes)
        if (fileName.endsWithIgnoreCase(ending)) return mimeType;
    return "application/octet-stream";
}

} // namespace tarnovela
