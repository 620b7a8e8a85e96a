#pragma once

#include "Platform/WebViewLoader.h"

#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_gui_extra/misc/juce_WebViewEnvironment.h>

#include <optional>

namespace tarnovela {

/// Tries every runtime in the options' user-data folder, then every runtime in a folder of the user's application data,
/// and logs each attempt there. A DAW that runs elevated or sandboxed can be refused the usual runtime or folder.
/// Empty when no attempt succeeded.
std::optional<juce::WebViewEnvironment> createWebViewEnvironment(const juce::WebBrowserComponent::Options& options);

std::optional<juce::WebViewEnvironment> createWebViewEnvironment(const juce::WebBrowserComponent::Options& options,
                                                                 platform::WebViewLoader& loader,
                                                                 const juce::File& applicationData);

} // namespace tarnovela
