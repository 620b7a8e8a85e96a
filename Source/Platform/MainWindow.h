#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/// What a program with a window of its own needs beyond the framework.
namespace tarnovela::platform {

/// Hands the mouse press that is under way to the system, which then moves the window with the pointer.
void startWindowMove(juce::ComponentPeer& window);

/// While it exists, `anotherInstanceStarted` of the running application hears of every `announceSecondStart`.
struct SecondStartListener {
    virtual ~SecondStartListener() = default;
};

// These two do nothing where the framework already carries that message.
std::unique_ptr<SecondStartListener> listenForSecondStarts(juce::JUCEApplicationBase& application);
void announceSecondStart(juce::JUCEApplicationBase& application);

} // namespace tarnovela::platform
