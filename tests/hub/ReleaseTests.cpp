/*
 * Feeds small release documents and version texts to the hub's release functions and checks what
 * they accept, refuse or leave empty. Most entries pass through one helper, which puts the given
 * members under the "linux" key, writes them out as JSON text and hands that to the real parser,
 * so the rules are tested on text. The allowed addresses are shared by all those calls. The digest
 * test works on files in a scratch folder instead.
 */
#include "Hub/Release.h"

#include "Parsing/JsonObjects.h"
#include "Platform/Folders.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace tarnovela::hub {
namespace {

const HubAddresses addresses{"https://site.example", "https://files.example/", "help@site.example"};

// A digest that is right in form only: 64 equal digits, or another length where the length is what
// is tested.
juce::String digestOf(const char* digit, int length = 64) { return juce::String::repeatedString(digit, length); }

// A refused document makes value() throw, so a broken parser fails the test here instead of
// handing back an empty entry that some cases would accept.
ReleaseInfo parseEntry(JsonMembers members) {
    return parseReleaseDocument(juce::JSON::toString(makeObject({{"linux", makeObject(members)}})), addresses).value();
}

TEST(Release, ADownloadNeedsAnAllowedAddressAndAWholeDigest) {
    struct Case {
        const char* url;
        int digestLength;
        bool kept;
    };
    // An address that is refused leaves an empty url. The site counts only below /downloads/, with
    // its case as written. The last three contain the allowed host but lead elsewhere: as the
    // start of a longer name, as user information before the @, and inside a query.
    for (const auto [url, digestLength, kept] : {
             Case{"https://site.example/downloads/a.exe", 64, true},
             Case{"https://files.example/a.exe", 64, true},
             Case{"https://files.example/a.exe", 63, false},
             Case{"https://files.example/a.exe", 65, false},
             Case{"https://site.example/a.exe", 64, false},
             Case{"https://site.example/Downloads/a.exe", 64, false},
             Case{"http://files.example/a.exe", 64, false},
             Case{"https://files.example.other.example/a.exe", 64, false},
             Case{"https://files.example@other.example/a.exe", 64, false},
             Case{"https://other.example/?https://files.example/", 64, false},
         })
        EXPECT_EQ(parseEntry({{"url", url}, {"sha256", digestOf("a", digestLength)}}).url, kept ? url : "") << url;
}

TEST(Release, TheSizeMayBeTextAndNonsenseCountsAsUnknown) {
    // Five thousand million does not fit in 32 bits, so the size has to be kept in a wider
    // integer.
    EXPECT_EQ(parseEntry({{"size", "5000000000"}}).size, 5'000'000'000);
    EXPECT_EQ(parseEntry({{"size", 1e300}}).size, 0);
    EXPECT_EQ(parseEntry({}).size, 0);
}

TEST(Release, OnlyAnObjectIsADocumentButItsEntryMayBeMissing) {
    // Half a million brackets would exhaust the stack of a reader that calls itself once for each;
    // the refusal has to come before that.
    const auto bottomless = R"({"linux":)" + juce::String::repeatedString("[", 500'000);
    for (const auto& text : juce::StringArray{"", "<html>404</html>", "[]", "7", R"({"linux": {)", bottomless})
        EXPECT_FALSE(parseReleaseDocument(text, addresses).has_value()) << text.substring(0, 20);

    for (const char* text : {"{}", R"({"linux": 7})", R"({"windows": {"version": "9"}})"})
        EXPECT_EQ(parseReleaseDocument(text, addresses).value().version, "") << text;
}

TEST(Release, AnUpdateIsAvailableOnlyForALowerOrMissingVersion) {
    struct Case {
        const char *installed, *latest;
        bool available;
    };
    // Parts compare as numbers, so 0.9 is below 0.10. Absent or empty parts count as zero: 1.0
    // equals 1.0.0, and 1..2 is below 1.1. The 23-digit version must not wrap round to something
    // small, and an installation without a version is below even 0.
    for (const auto [installed, latest, available] : {
             Case{"0.1.0", "0.1.1", true},
             Case{"0.1.0", "0.1.0", false},
             Case{"0.9", "0.10", true},
             Case{"1.0.9", "0.9.10", false},
             Case{"1.0", "1.0.0", false},
             Case{"1.0", "1.0.1", true},
             Case{"0.1.0-beta", "0.1.0", false},
             Case{"1..2", "1.1", true},
             Case{"1", "99999999999999999999999", true},
             Case{"", "0", true},
         }) {
        ReleaseInfo release;
        release.version = latest;
        EXPECT_FALSE(isUpdateAvailable(release, installed)) << "without a download";
        release.url = "https://files.example/a.exe";
        EXPECT_EQ(isUpdateAvailable(release, installed), available) << installed << " against " << latest;
    }
}

TEST(Release, TheModulesVersionIsTheFirstThatItsFileNames) {
    // SDKVersion only ends in the key, and the nested 9 comes later. The trailing comma is not
    // strict JSON, yet the version is still found, and without its spaces.
    EXPECT_EQ(parseModuleVersion(R"({"SDKVersion": "3", "Version": " 0.1.0 ", "Classes": [{"Version": "9",},]})"),
              "0.1.0");
    EXPECT_EQ(parseModuleVersion(R"({"version": "0.1.0"})"), "");
}

TEST(Release, TheInstallerStaysInTheTemporaryFolder) {
    // The version is text from the document, so neither kind of slash in it may carry the file out
    // of the folder.
    for (const char* version : {"/../../bin/ls", "..\\..\\a", ""})
        EXPECT_EQ(installerFileFor(parseEntry({{"version", version}})).getParentDirectory(),
                  platform::temporaryFolder())
            << version;
}

TEST(Release, WhatCannotBeReadHasNoDigest) {
    // An unreadable file taken for an empty one would match this digest, which is why the folder
    // below is compared with it.
    constexpr auto ofNothing = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    const test::ScratchFolder folder;
    ASSERT_TRUE((folder / "empty").create());

    EXPECT_TRUE(hasDigest(folder / "empty", ofNothing));
    EXPECT_FALSE(hasDigest(folder / "missing", digestOf("0")));
    EXPECT_FALSE(hasDigest(folder.path(), ofNothing)) << "opens, but every read fails";
}

} // namespace
} // namespace tarnovela::hub
