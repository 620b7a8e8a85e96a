#pragma once

#include <juce_core/juce_core.h>

/// None of these creates its folder.
namespace tarnovela::platform {

/// The home folder stands in when the system reports none.
juce::File documentsFolder();

/// The user's roaming application data. The temporary folder stands in when the system reports none.
juce::File applicationDataFolder();

juce::File temporaryFolder();

/// Where the installer puts the plug-in.
juce::File vst3Folder();

} // namespace tarnovela::platform
