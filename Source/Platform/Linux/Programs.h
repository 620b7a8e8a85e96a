#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tarnovela::platform {

/// Starts `command` (a program, found through PATH, and its arguments) in a session of its own and with none of our
/// descriptors. False when it cannot be started, or when it ends in failure within `watchTime`. Message thread only.
bool startDetached(std::vector<std::string> command, std::chrono::milliseconds watchTime = {});

} // namespace tarnovela::platform
