/*
 * Moves the window by reporting a press on its title bar, which Windows answers with its own move
 * loop.
 */
#include "Platform/MainWindow.h"

#include <windows.h>

namespace tarnovela::platform {

void startWindowMove(juce::ComponentPeer& window) {
    // The press left the mouse captured by this window, and the move loop needs it free.
    ReleaseCapture();
    SendMessageW(static_cast<HWND>(window.getNativeHandle()), WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

std::unique_ptr<SecondStartListener> listenForSecondStarts(juce::JUCEApplicationBase&) { return nullptr; }

void announceSecondStart(juce::JUCEApplicationBase&) {}

} // namespace tarnovela::platform
