#include "Hub/Release.h"
#include "Platform/Folders.h"

#include "Require.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The release document's bytes, read as the hub reads the server's answer. Its installer is saved directly in the
// temporary folder, whatever version it names.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarnovela;
    static const hub::HubAddresses maker{"https://site.example", "https://files.example/", "help@site.example"};
    const auto text = juce::String::createStringFromData(data, static_cast<int>(size));
    const auto release = hub::parseReleaseDocument(text, maker);
    if (!release) return 0;

    require(hub::installerFileFor(*release).getParentDirectory() == platform::temporaryFolder(),
            "the installer lies outside the temporary folder\n");
    static_cast<void>(hub::isUpdateAvailable(*release, "0.1.0"));
    return 0;
}
