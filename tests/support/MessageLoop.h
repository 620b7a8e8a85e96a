#pragma once

#include <chrono>
#include <functional>

namespace tarnovela::test {

/// Delivers messages and timers until `condition` holds; false when it never did. The limit is generous because it
/// only matters to a test that fails.
bool runMessagesUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds{60});

void runMessagesFor(std::chrono::milliseconds duration);

} // namespace tarnovela::test
