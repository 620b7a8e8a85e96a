#pragma once

namespace tarnovela::platform {

/// As the release document and the hub's page know this system.
#ifdef _WIN32
inline constexpr auto platformName = "windows";
#else
inline constexpr auto platformName = "linux";
#endif

} // namespace tarnovela::platform
