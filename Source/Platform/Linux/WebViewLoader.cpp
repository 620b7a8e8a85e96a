#include "Platform/WebViewLoader.h"

#include <dlfcn.h>
#include <unistd.h>

namespace tarnovela::platform {
namespace {

// The codes of Windows for the same failures, so that the log reads alike on both systems.
constexpr auto runtimeNotFound = static_cast<std::int32_t>(0x80070002);
constexpr auto accessDenied = static_cast<std::int32_t>(0x80070005);

/// Under the names that the framework tries. It stays in memory, because the libraries it brings cannot be unloaded.
std::shared_ptr<void> openWebKit() {
    for (const char* name : {"libwebkit2gtk-4.1.so", "libwebkit2gtk-4.0.so"})
        if (void* library = dlopen(name, RTLD_LAZY | RTLD_NODELETE)) return {library, dlclose};
    return nullptr;
}

bool isWritableFolder(const juce::File& folder) {
    return folder.isDirectory() && access(folder.getFullPathName().toRawUTF8(), W_OK | X_OK) == 0;
}

class WebKitLoader final : public WebViewLoader {
public:
    juce::Array<juce::File> runtimeLocations() const override { return {}; }

    Attempt load(const juce::String&, const juce::File& userDataFolder) override {
        auto webKit = openWebKit();
        if (webKit == nullptr) return {runtimeNotFound, nullptr};
        if (!isWritableFolder(userDataFolder)) return {accessDenied, nullptr};
        return {0, std::move(webKit)};
    }
};

} // namespace

std::unique_ptr<WebViewLoader> createWebViewLoader() { return std::make_unique<WebKitLoader>(); }

} // namespace tarnovela::platform
