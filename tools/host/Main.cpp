/*
 * Reads the command line, applies its options to a freshly loaded plug-in, and then renders a
 * file, opens the editor with a looping voice or, without a display, renders that voice to a file.
 * Failures travel as exceptions to the end of the program, where they become one line on the error
 * stream and a failing exit code.
 */
#include "host/Audition.h"
#include "host/Checks.h"
#include "host/Render.h"

#include <iostream>

namespace tarnovela::host {
namespace {

constexpr auto usage = "usage: scripts/run [render IN.wav OUT.wav] [--set id=value]... [--bpm N]";
constexpr int slowestBpm = 1;
constexpr int fastestBpm = 999;

// Both limits are allowed; a text that is no number gets the same message as one out of range.
double parseBpm(const juce::String& text) {
    const auto bpm = parseNumber(text);
    if (!bpm || *bpm < slowestBpm || *bpm > fastestBpm)
        fail("--bpm takes a number from " + juce::String{slowestBpm} + " to " + juce::String{fastestBpm} + ", not " +
             text.quoted());
    return *bpm;
}

/// Applies the options to the plug-in and returns the other words.
juce::StringArray applyOptions(const juce::StringArray& arguments, HostedPlugin& plugin) {
    juce::StringArray words;
    // Options may stand before, between or after the words, and they take effect in order, so the
    // last value for a parameter holds. An option at the very end reads past the array, which JUCE
    // answers with an empty string, and that is refused as a bad value.
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--set")
            plugin.set(arguments[++i]);
        else if (arguments[i] == "--bpm")
            plugin.transport.bpm = parseBpm(arguments[++i]);
        else if (arguments[i].startsWith("--"))
            fail(usage);
        else
            words.add(arguments[i]);
    }
    return words;
}

/// Says nothing about a file that is done within a second or so.
class ProgressReport {
public:
    void operator()(double done) {
        const auto now = std::chrono::steady_clock::now();
        if (now < due) return;
        // Counted from now and not from the old due time, so a long block is not followed by a
        // burst of reports.
        due = now + interval;
        std::cerr << "Rendering: " << static_cast<int>(100.0 * done) << " %\n";
    }

private:
    static constexpr std::chrono::seconds interval{1};
    std::chrono::steady_clock::time_point due = std::chrono::steady_clock::now() + interval;
};

// A relative path starts at the working directory; an absolute one is taken as it is.
juce::File fileAt(const juce::String& path) { return juce::File::getCurrentWorkingDirectory().getChildFile(path); }

void renderVoice(HostedPlugin& plugin) {
    // Lies beside the executable, wherever the program was started.
    const juce::File output =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile("voice.wav");
    std::cerr << "There is no display to show the editor on, so the voice goes to a file.\n";
    render(plugin, *openVoice(), output, ProgressReport{});
    std::cout << "Wrote " << output.getFullPathName() << '\n';
}

void run(const juce::StringArray& arguments) {
    // Declared before the plug-in, which needs the framework both while it loads and while it is
    // destroyed.
    const juce::ScopedJuceInitialiser_GUI framework;
    HostedPlugin plugin;
    // Comes before the words are checked, so a bad option is reported ahead of a bad command.
    const juce::StringArray words = applyOptions(arguments, plugin);

    if (words.size() == 3 && words[0] == "render")
        render(plugin, *openAudioFile(fileAt(words[1])), fileAt(words[2]), ProgressReport{});
    else if (!words.isEmpty())
        fail(usage);
    else if (!hasDisplay())
        renderVoice(plugin);
    else
        audition(plugin);
}

} // namespace
} // namespace tarnovela::host

int main(int argc, char** argv) {
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i) arguments.add(juce::String::fromUTF8(argv[i]));

    try {
        // By the time an error is caught, the plug-in and the framework have already been taken
        // down.
        tarnovela::host::run(arguments);
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::cerr << "error: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
