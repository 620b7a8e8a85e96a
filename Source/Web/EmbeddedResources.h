#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <optional>

namespace tarnovela {

/// A file of this program's page. Only the bare name in `path` counts, and no name means "index.html".
std::optional<juce::WebBrowserComponent::Resource> getEmbeddedResource(const juce::String& path);

juce::String getMimeTypeForFile(const juce::String& fileName);

} // namespace tarnovela
