#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "Platform/MainWindow.h"

#include <span>

namespace tarnovela::platform {
namespace {

/// The press went to the browser's process, which holds the pointer until the release, and meanwhile the window manager
/// cannot have it. The one way for another process to end that hold is to take the browser off the screen for a moment.
void takePointerFromChildren(::Window window) {
    auto& x11 = *juce::X11Symbols::getInstance();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const juce::XWindowSystemUtilities::ScopedXLock lock;

    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (x11.xQueryTree(display, window, &root, &parent, &children, &count) == 0) return;

    for (const auto child : std::span{children, count}) {
        XWindowAttributes attributes{};
        if (x11.xGetWindowAttributes(display, child, &attributes) == 0 || attributes.map_state != IsViewable) continue;
        if (attributes.c_class == InputOnly) continue;
        x11.xUnmapWindow(display, child);
        x11.xMapWindow(display, child);
    }
    if (children != nullptr) x11.xFree(children);
}

} // namespace

void startWindowMove(juce::ComponentPeer& window) {
    // After a quick click the window would follow the pointer until the next one.
    if (!juce::ComponentPeer::getCurrentModifiersRealtime().isLeftButtonDown()) return;

    takePointerFromChildren(reinterpret_cast<::Window>(window.getNativeHandle()));
    // A zone without edges asks for a move.
    window.startHostManagedResize({}, juce::ResizableBorderComponent::Zone{});
    juce::X11Symbols::getInstance()->xFlush(juce::XWindowSystem::getInstance()->getDisplay());
}

} // namespace tarnovela::platform
