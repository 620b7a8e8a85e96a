#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace tarnovela::platform {

/// The system's way of starting a browser engine.
class WebViewLoader {
public:
    struct Attempt {
        /// An HRESULT: negative means failure.
        std::int32_t result = 0;
        /// What the system had delivered when the attempt returned.
        std::shared_ptr<void> environment;
    };

    virtual ~WebViewLoader() = default;

    /// The folders whose children may be fixed-version runtimes, in order of preference.
    virtual juce::Array<juce::File> runtimeLocations() const = 0;

    /// An empty `runtime` stands for the one that the system keeps up to date.
    virtual Attempt load(const juce::String& runtime, const juce::File& userDataFolder) = 0;
};

std::unique_ptr<WebViewLoader> createWebViewLoader();

} // namespace tarnovela::platform
