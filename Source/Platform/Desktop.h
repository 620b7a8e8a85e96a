#pragma once

#include <juce_core/juce_core.h>

/// What the user's desktop does for us. Each answers whether it worked, and no path or link passes through a command
/// interpreter.
namespace tarnovela::platform {

bool moveToTrash(const juce::File& file);

bool openFolder(const juce::File& folder);

/// Shows the folder that holds `item`, with the item selected where the system can do that.
bool revealInFileManager(const juce::File& item);

/// A web or mail link.
bool openLink(const juce::String& link);

/// Makes the file executable where that is needed, and starts it so that it outlives this process.
bool startProgram(const juce::File& program);

} // namespace tarnovela::platform
