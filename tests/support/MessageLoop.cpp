#include "support/MessageLoop.h"

#include <thread>

// The public way to run the loop for a while needs modal loops, which the plug-in's framework is built without.
namespace juce::detail {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace tarnovela::test {

bool runMessagesUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!juce::detail::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds{1});
    }
    return true;
}

void runMessagesFor(std::chrono::milliseconds duration) {
    runMessagesUntil([] { return false; }, duration);
}

} // namespace tarnovela::test
