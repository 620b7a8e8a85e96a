/*
 * Checks how an environment for the web view is found: user data folders are tried in turn, each
 * with the automatic runtime and then with those found on disk, until a result code reports
 * success. Each attempt leaves a line in a log, and the tests read the order of attempts back from
 * there. A scripted loader supplies the result codes, except in the last test, which uses the
 * platform's own.
 */
#include "Web/WebViewEnvironment.h"

#include "support/ScratchFolder.h"

#include <gmock/gmock.h>

#include <deque>

namespace tarnovela {
namespace {

using Options = juce::WebBrowserComponent::Options;

// The literal is too large for a signed 32-bit integer, hence the cast. It comes out negative,
// which is what marks a failure in an HRESULT.
constexpr auto accessDenied = static_cast<std::int32_t>(0x80070005);

/// Gives its answers in turn, and refuses once they are used up.
struct ScriptedLoader final : platform::WebViewLoader {
    juce::Array<juce::File> runtimeLocations() const override { return locations; }

    // The folder has to exist before the loader is called, so whoever calls it must create it
    // first.
    Attempt load(const juce::String&, const juce::File& userDataFolder) override {
        EXPECT_TRUE(userDataFolder.isDirectory());
        // With no answers at all, every attempt fails, which drives the search through all its
        // combinations.
        if (answers.empty()) return {accessDenied, nullptr};
        const auto answer = answers.front();
        answers.pop_front();
        return answer;
    }

    juce::Array<juce::File> locations;
    std::deque<Attempt> answers;
};

struct WebViewEnvironment : testing::Test {
    Options usingFolder(const char* name) const {
        return Options{}.withWinWebView2Options(Options::WinWebView2{}.withUserDataFolder(root / name));
    }

    /// With "." for the scratch folder.
    std::string log() const {
        const auto text = (root / "data/TarnovelaPlugin/webview2.log").loadFileAsString();
        return text.replace(root.path().getFullPathName(), ".").toStdString();
    }

    test::ScratchFolder root;
    ScriptedLoader loader;
};

TEST_F(WebViewEnvironment, TriesEveryRuntimeInOneFolderBeforeTheNextFolder) {
    // Only a folder that holds the executable as a file counts as a runtime: 98.0 has another
    // file, and in 97.0 the name belongs to a folder, so neither appears in the log.
    for (const char* file : {"x86/120.0/msedgewebview2.exe", "x86/99.0/msedgewebview2.exe", "x86/98.0/other.exe",
                             "x86/97.0/msedgewebview2.exe/inside", "x64/999.0/msedgewebview2.exe"})
        ASSERT_TRUE((root / file).create());
    loader.locations = {root / "x86", root / "missing", root / "x64"};

    EXPECT_FALSE(createWebViewEnvironment(usingFolder("own"), loader, root / "data").has_value());
    // The automatic choice and three runtimes, for two folders, make eight lines. Locations keep
    // their order, so x64 follows x86 whatever its version.
    EXPECT_EQ(log(), "hr=0x80070005 env=0 runtime=auto udf=./own\r\n"
                     "hr=0x80070005 env=0 runtime=./x86/99.0 udf=./own\r\n"
                     "hr=0x80070005 env=0 runtime=./x86/120.0 udf=./own\r\n"
                     "hr=0x80070005 env=0 runtime=./x64/999.0 udf=./own\r\n"
                     "hr=0x80070005 env=0 runtime=auto udf=./data/TarnovelaPlugin/WebView2\r\n"
                     "hr=0x80070005 env=0 runtime=./x86/99.0 udf=./data/TarnovelaPlugin/WebView2\r\n"
                     "hr=0x80070005 env=0 runtime=./x86/120.0 udf=./data/TarnovelaPlugin/WebView2\r\n"
                     "hr=0x80070005 env=0 runtime=./x64/999.0 udf=./data/TarnovelaPlugin/WebView2\r\n");
}

TEST_F(WebViewEnvironment, TheResultCodeAloneDecidesAndTheLogGrows) {
    const auto refused = std::make_shared<int>(), granted = std::make_shared<int>();
    // The first answer pairs a failure with an environment and the last a success without one, so
    // a search that looked at the pointer would go wrong on both.
    loader.answers = {{accessDenied, refused}, {0, granted}, {1, nullptr}};

    EXPECT_EQ(createWebViewEnvironment(usingFolder("own"), loader, root / "data"), granted);
    // Only the test still holds the refused environment; a higher count would mean that the search
    // had kept it.
    EXPECT_EQ(refused.use_count(), 1);
    // Options without a folder go straight to the fallback. A code of 1 is not negative and so a
    // success, which gives an optional that holds null.
    EXPECT_THAT(createWebViewEnvironment({}, loader, root / "data"), testing::Optional(testing::IsNull()));
    EXPECT_EQ(log(), "hr=0x80070005 env=1 runtime=auto udf=./own\r\n"
                     "hr=0x00000000 env=1 runtime=auto udf=./data/TarnovelaPlugin/WebView2\r\n"
                     "hr=0x00000001 env=0 runtime=auto udf=./data/TarnovelaPlugin/WebView2\r\n");
}

TEST_F(WebViewEnvironment, ALogThatCannotBeWrittenStopsNothing) {
    // A plain file stands where the log's folder would have to be made.
    ASSERT_TRUE((root / "data").create());
    loader.answers = {{0, nullptr}};
    EXPECT_TRUE(createWebViewEnvironment(usingFolder("own"), loader, root / "data").has_value());
}

TEST_F(WebViewEnvironment, TheSystemsLoaderLeavesAnUnusableFolderForTheFallback) {
    ASSERT_TRUE((root / "file").create());
    EXPECT_TRUE(createWebViewEnvironment(usingFolder("file/own"), *platform::createWebViewLoader(), root / "data"));
    EXPECT_EQ(log(), "hr=0x80070005 env=0 runtime=auto udf=./file/own\r\n"
                     "hr=0x00000000 env=1 runtime=auto udf=./data/TarnovelaPlugin/WebView2\r\n");
}

} // namespace
} // namespace tarnovela
