/*
 * Pins down how a request path leads to embedded bytes and a media type: the query is dropped, the
 * last segment names the resource, and a path that ends in a slash gets the page. Texts are
 * compared in full, so a changed fixture file needs changed tests.
 */
#include "Web/EmbeddedResources.h"

#include <gmock/gmock.h>

#include <regex>

namespace tarnovela {
namespace {

std::string servedText(const juce::String& path) {
    const auto bytes = getEmbeddedResource(path).value().data;
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(EmbeddedResources, OnlyTheBareNameOfARequestCounts) {
    // The last path shows that the query goes before the last slash is sought; the other order
    // would serve the script.
    for (const char* path : {"", "/", "/index.html?v=3", "/?x=1", "/juce/", "/?next=/dc-lite.js"}) {
        EXPECT_EQ(servedText(path), "<!doctype html>\n<title>Fixture</title>\n") << path;
        EXPECT_EQ(getEmbeddedResource(path).value().mimeType, "text/html") << path;
    }
    EXPECT_EQ(servedText("/a/b/c/dc-lite.js"), "export const fixture = true;\n");
    EXPECT_THAT(servedText("/juce/index.js"), testing::HasSubstr("getNativeFunction"));
}

TEST(EmbeddedResources, OtherNamesGetNothing) {
    for (const char* path : {"/Index.html", "/missing.js", "/dclite_js", "/../../etc/passwd"})
        EXPECT_FALSE(getEmbeddedResource(path).has_value()) << path;
}

TEST(EmbeddedResources, EveryFontThatTheStyleSheetNamesIsServed) {
    const auto styles = servedText("/fonts.css");
    const std::regex address{R"re(url\("([^"]+)"\))re"};
    const std::vector<std::string> fonts{std::sregex_token_iterator{styles.begin(), styles.end(), address, 1}, {}};

    // The count guards the loop below, which would pass without a single check if the pattern
    // matched nothing.
    EXPECT_EQ(fonts.size(), 6u);
    for (const auto& font : fonts) EXPECT_THAT(servedText(font), testing::StartsWith("wOF2")) << font;
}

TEST(EmbeddedResources, TheEndingDecidesTheTypeWhateverItsCase) {
    // Only the last ending counts, so "a.css.js" is a script, and an ending without a type of its
    // own is served as plain bytes.
    const std::pair<const char*, const char*> cases[] = {
        {"A.HTML", "text/html"},
        {"a.css.js", "text/javascript"},
        {"a.Woff2", "font/woff2"},
        {"a.json", "application/octet-stream"},
    };
    for (const auto& [name, type] : cases) EXPECT_EQ(getMimeTypeForFile(name), type) << name;
}

} // namespace
} // namespace tarnovela
