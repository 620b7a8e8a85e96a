/*
 * Starts a test program so that real web views work in it, talks to their pages, and measures the
 * processes behind them. A page is asked by handing it a script and running the message loop on
 * the calling thread until the answer comes back, so nothing here works without that loop. The
 * process lists are read afresh from /proc at each call; the memory reading adds two of them up,
 * and the growth figure fits a line through many such readings.
 */
#include "support/Browser.h"

#include "support/MessageLoop.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include <X11/Xlib.h>
#include <unistd.h>

namespace juce {
extern "C" int juce_gtkWebkitMain(int argc, const char* const* argv);
}

namespace tarnovela::test {

int runWithWebViews(int argc, char** argv, const std::function<int()>& program) {
    // Comes before the framework is started, so that a browser child never runs the tests.
    if (argc > 1 && std::string_view{argv[1]} == "--juce-gtkwebkitfork-child")
        return juce::juce_gtkWebkitMain(argc, argv);

    // The framework starts a program again only if it takes it for an application.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    const juce::ScopedJuceInitialiser_GUI framework;
    return program();
}

juce::var evaluate(juce::WebBrowserComponent& browser, const juce::String& script) {
    // Shared with the callback, because the wait below can give up first: a late answer then still
    // has somewhere to go. The outer optional tells "no answer yet" from an answer that is void.
    const auto value = std::make_shared<std::optional<juce::var>>();
    browser.evaluateJavascript(script, [value](const juce::WebBrowserComponent::EvaluationResult& result) {
        *value = result.getResult() != nullptr ? *result.getResult() : juce::var{};
    });
    runMessagesUntil([&] { return value->has_value(); });
    return value->value_or(juce::var{});
}

bool pageReaches(juce::WebBrowserComponent& browser, const juce::String& condition) {
    // Each check is a whole round trip, with a message loop running inside this one. A script that
    // throws gives void, which counts as false, so it is simply asked again.
    return runMessagesUntil([&] { return static_cast<bool>(evaluate(browser, "Boolean(" + condition + ")")); });
}

int countOpenDescriptors() {
    // Counts the descriptor that the iterator itself holds open, too. It is there at each call, so
    // differences between two counts are right.
    return static_cast<int>(std::distance(std::filesystem::directory_iterator{"/proc/self/fd"}, {}));
}

std::vector<int> browserProcesses() {
    const std::string childOfOurs = "PPid:\t" + std::to_string(getpid());
    std::vector<int> children;
    for (const auto& entry : std::filesystem::directory_iterator{"/proc"}) {
        std::ifstream status{entry.path() / "status"};
        // The name is the first line of a status file, so the break below comes before the parent
        // is read. A process that has just ended yields no lines.
        for (std::string line; std::getline(status, line);) {
            // The framework asks these for the desktop's settings, and abandons them when a busy machine is slow.
            if (line == "Name:\tgsettings" || line == "Name:\tdconf") break;
            if (line == childOfOurs) children.push_back(std::stoi(entry.path().filename()));
        }
    }
    return children;
}

std::vector<int> webKitProcesses() {
    const std::string ourHome = std::string{"HOME="} + std::getenv("HOME");
    std::vector<int> processes;
    for (const auto& entry : std::filesystem::directory_iterator{"/proc"}) {
        std::string name;
        std::ifstream{entry.path() / "comm"} >> name;
        if (!name.starts_with("WebKit")) continue;
        // Entries end in a zero byte, not a newline. Where the file may not be read, the loop sees
        // nothing and the process is left out.
        std::ifstream environment{entry.path() / "environ"};
        for (std::string variable; std::getline(environment, variable, '\0');)
            if (variable == ourHome) processes.push_back(std::stoi(entry.path().filename()));
    }
    return processes;
}

double browserResidentMib() {
    std::vector<int> processes = webKitProcesses();
    const std::vector<int> children = browserProcesses();
    processes.insert(processes.end(), children.begin(), children.end());
    double pages = 0.0;
    for (const int process : processes) {
        double size = 0.0, resident = 0.0;
        // The first two numbers are total and resident size in pages. If the process is gone, both
        // stay 0. With pages of 4096 bytes, 25600 of them make 100 MiB.
        std::ifstream{"/proc/" + std::to_string(process) + "/statm"} >> size >> resident;
        pages += resident;
    }
    return pages * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double browserGrowthPerMinute(std::chrono::milliseconds duration) {
    using Clock = std::chrono::steady_clock;
    constexpr auto stretch = std::chrono::seconds{5};
    constexpr auto look = std::chrono::milliseconds{250};
    const auto start = Clock::now();
    // One slot for each whole stretch, but at least one: 62 seconds give 12 slots, and 3 seconds
    // give one that still runs for five.
    std::vector<double> least(static_cast<std::size_t>(std::max<std::int64_t>(1, duration / stretch)),
                              std::numeric_limits<double>::max());
    for (auto now = start; now < start + stretch * least.size(); now = Clock::now()) {
        runMessagesFor(look);
        // Taken after the messages ran, so the last look can land beyond the end and is then
        // dropped.
        const auto index = static_cast<std::size_t>((Clock::now() - start) / stretch);
        if (index < least.size()) least[index] = std::min(least[index], browserResidentMib());
    }

    // Least squares through (stretch, least reading).
    const double count = static_cast<double>(least.size());
    const double meanIndex = (count - 1.0) / 2.0;
    double meanMib = 0.0;
    for (const double mib : least) meanMib += mib / count;
    double covariance = 0.0, variance = 0.0;
    for (std::size_t index = 0; index < least.size(); ++index) {
        covariance += (static_cast<double>(index) - meanIndex) * (least[index] - meanMib);
        variance += (static_cast<double>(index) - meanIndex) * (static_cast<double>(index) - meanIndex);
    }
    const double stretchesPerMinute = std::chrono::minutes{1} / std::chrono::duration<double>{stretch};
    // A single stretch has no variance and so no slope; it reads as no growth. Otherwise 0.5 MiB a
    // stretch, at 12 stretches a minute, gives 6.
    return variance > 0.0 ? covariance / variance * stretchesPerMinute : 0.0;
}

void makeXErrorsFatal() {
    // The framework installs its handler when it first looks at the screen.
    juce::Desktop::getInstance().getDisplays();
    // Null brings back Xlib's own handler, which prints the error and exits.
    XSetErrorHandler(nullptr);
}

} // namespace tarnovela::test
