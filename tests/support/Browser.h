#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <chrono>
#include <functional>
#include <vector>

/// For tests with a real web view.
namespace tarnovela::test {

/// The whole of `main` for a program with web views: each gets its browser process by starting the program again.
int runWithWebViews(int argc, char** argv, const std::function<int()>& program);

/// The value of a script in the page; void when it throws.
juce::var evaluate(juce::WebBrowserComponent& browser, const juce::String& script);

/// Delivers messages until `condition`, a script, is true in the page; false when it never was.
bool pageReaches(juce::WebBrowserComponent& browser, const juce::String& condition);

int countOpenDescriptors();

/// The children of this process, including those that have ended but were not waited for.
std::vector<int> browserProcesses();

/// The browser's own helpers, which are no children of the host. They are known by the home folder of this test.
std::vector<int> webKitProcesses();

/// The resident memory, in MiB, of the browser's processes: the framework's children and the engine's helpers.
double browserResidentMib();

/// How fast the browser's processes grow while messages run for `duration`, in MiB a minute: the slope through the
/// least reading of every five seconds, so that what comes and goes within them weighs nothing.
double browserGrowthPerMinute(std::chrono::milliseconds duration);

/// From here on an X error ends the process, as it does in a host that installs no handler.
void makeXErrorsFatal();

} // namespace tarnovela::test
