#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace tarnovela {

/// What every browser that shows an embedded page starts from: the WebView2 back end with its data in the temporary
/// folder's child `userDataFolderName`, native integration, and `getEmbeddedResource` as resource provider.
/// From the first call on, browsers get their environment from `createWebViewEnvironment`.
juce::WebBrowserComponent::Options createPageOptions(const juce::String& userDataFolderName, juce::Colour background);

} // namespace tarnovela
