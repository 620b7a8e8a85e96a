#include "Platform/Linux/Programs.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <thread>

namespace tarnovela::platform {
namespace {

constexpr std::chrono::milliseconds pollInterval{5};

/// A child would otherwise inherit the host's audio devices, locks, and blocked or ignored signals.
struct CleanStart {
    CleanStart() {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    CleanStart(const CleanStart&) = delete;
    CleanStart& operator=(const CleanStart&) = delete;
    ~CleanStart() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }

    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
};

std::optional<pid_t> spawn(std::vector<std::string>& command) {
    std::vector<char*> arguments;
    arguments.reserve(command.size() + 1);
    for (auto& word : command) arguments.push_back(word.data());
    arguments.push_back(nullptr);

    const CleanStart start;
    pid_t child = 0;
    if (posix_spawnp(&child, arguments[0], &start.actions, &start.attributes, arguments.data(), environ) != 0)
        return std::nullopt;
    return child;
}

/// Nothing while the child runs. A host that collects all children itself leaves us no status, which counts as 0.
std::optional<int> takeExitStatus(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == 0) return std::nullopt;
    return status;
}

/// Collected at a later start and not by a waiting thread, which could outlive the plug-in's code.
void collectLater(pid_t child) {
    static std::vector<pid_t> running;
    std::erase_if(running, [](pid_t earlier) { return takeExitStatus(earlier).has_value(); });
    running.push_back(child);
}

} // namespace

bool startDetached(std::vector<std::string> command, std::chrono::milliseconds watchTime) {
    const auto child = spawn(command);
    if (!child) return false;

    const auto deadline = std::chrono::steady_clock::now() + watchTime;
    while (std::chrono::steady_clock::now() < deadline) {
        if (const auto status = takeExitStatus(*child)) return *status == 0;
        std::this_thread::sleep_for(pollInterval);
    }
    collectLater(*child);
    return true;
}

} // namespace tarnovela::platform
