/*
 * Starts WebView2 and hides its COM types behind the common loader interface. `load` asks for an
 * environment, the handler stores it on arrival, and `share` turns the COM reference into a
 * shared_ptr that releases it. The result code and the environment travel separately, because the
 * request returns without waiting for the handler.
 */
#include "Platform/WebViewLoader.h"

JUCE_BEGIN_IGNORE_WARNINGS_MSVC(4100 4265 4458)
#include <windows.h>
#include <wrl.h>

#include <WebView2.h>
#include <WebView2EnvironmentOptions.h>
JUCE_END_IGNORE_WARNINGS_MSVC

namespace tarnovela::platform {
namespace {

using Microsoft::WRL::ComPtr;

std::shared_ptr<void> share(ComPtr<ICoreWebView2Environment> environment) {
    // A shared_ptr made from a null pointer with a deleter still calls that deleter, which would
    // then release null.
    if (environment.Get() == nullptr) return nullptr;
    // Detach hands over the reference without changing its count, so the one Release in the
    // deleter balances it. The deleter survives the conversion to shared_ptr<void>.
    return std::shared_ptr<ICoreWebView2Environment>{environment.Detach(),
                                                     [](ICoreWebView2Environment* owned) { owned->Release(); }};
}

class WebView2Loader final : public WebViewLoader {
public:
    juce::Array<juce::File> runtimeLocations() const override {
        return {juce::File{"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application"},
                juce::File{"C:\\Program Files\\Microsoft\\EdgeWebView\\Application"}};
    }

    Attempt load(const juce::String& runtime, const juce::File& userDataFolder) override {
        // Shared with the handler, which may be called after this attempt has been decided.
        const auto delivered = std::make_shared<ComPtr<ICoreWebView2Environment>>();
        const auto handler = Microsoft::WRL::Callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
            [delivered](HRESULT, ICoreWebView2Environment* environment) -> HRESULT {
                *delivered = environment;
                return S_OK;
            });

        const HRESULT result = CreateCoreWebView2EnvironmentWithOptions(
            runtime.isEmpty() ? nullptr : runtime.toWideCharPointer(),
            userDataFolder.getFullPathName().toWideCharPointer(), options.Get(), handler.Get());
        // If the handler has not run yet, the environment is null here even though the result
        // reports success.
        return {static_cast<std::int32_t>(result), share(*delivered)};
    }

private:
    ComPtr<CoreWebView2EnvironmentOptions> options = Microsoft::WRL::Make<CoreWebView2EnvironmentOptions>();
};

} // namespace

std::unique_ptr<WebViewLoader> createWebViewLoader() { return std::make_unique<WebView2Loader>(); }

} // namespace tarnovela::platform
