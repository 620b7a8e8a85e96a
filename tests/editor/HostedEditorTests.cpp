// The built bundle with its real page, in a host that has no handler for X errors.
#include "editor/EditorWindow.h"
#include "host/HostedPlugin.h"
#include "plugin/Processor.h"
#include "support/Browser.h"
#include "support/MessageLoop.h"

#include <gmock/gmock.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace tarnovela::test {
namespace {

using namespace std::chrono_literals;
using testing::IsEmpty;

const juce::String mixKnob = R"(document.querySelector('[title^="Mix "]'))";

/// A hosted page cannot be asked where its controls are, so its twin in this process is.
juce::Point<int> findMixKnob() {
    const Processor twin;
    const EditorWindow window{*twin};
    EXPECT_TRUE(pageReaches(window.browser(), mixKnob + " && document.fonts.status === 'loaded'"));
    const juce::var box = evaluate(window.browser(), mixKnob + ".getBoundingClientRect().toJSON()");
    return juce::Rectangle<int>{box["x"], box["y"], box["width"], box["height"]}.getCentre();
}

/// What a host hears of one parameter: "(" and ")" for the ends of a gesture, "v" for a value.
struct AutomationLane final : juce::AudioProcessorParameter::Listener {
    explicit AutomationLane(juce::AudioProcessorParameter& recorded) : parameter{recorded} {
        parameter.addListener(this);
    }
    ~AutomationLane() override { parameter.removeListener(this); }

    void parameterValueChanged(int, float) override { heard += 'v'; }
    void parameterGestureChanged(int, bool starting) override { heard += starting ? '(' : ')'; }

    juce::AudioProcessorParameter& parameter;
    std::string heard;
};

/// A channel of the host, with the plug-in on it.
struct Track {
    void prepare() { plugin.prepare(testRate, blockSize, 2); }

    /// Keeps audio and messages going until `condition` holds.
    bool playUntil(const std::function<bool()>& condition) {
        return runMessagesUntil([&] {
            Audio block = toAudio(sine(750, -12, blockSize / testRate));
            plugin.process(block);
            return condition();
        });
    }

    /// The mix, 0..1, in the sound that the page last stored with the project; void before it has stored one.
    juce::var mixOnPage() const {
        juce::MemoryBlock project, state;
        plugin.instance().getStateInformation(project);
        state.fromBase64Encoding(xmlOf(project)->getChildElementAllSubText("IComponent", {}));
        return juce::JSON::parse(xmlOf(state)->getStringAttribute("uiBlob"))["slots"]["A"]["io"]["mix"];
    }

    bool pageFollowsAutomationTo(double percent) {
        plugin.set("g_mix", percent);
        return playUntil([&] { return std::abs(static_cast<double>(mixOnPage()) * 100.0 - percent) < 0.01; });
    }

    bool pageComesUp() {
        return playUntil([&] { return !mixOnPage().isVoid(); });
    }

    /// Drags the mix knob 50 pixels down, and returns what the host heard.
    std::string dragMixDown(juce::Point<int> knob) {
        const AutomationLane lane{plugin.parameter("g_mix")};
        // The pause keeps two presses from counting as a double click.
        const juce::String press =
            "mousemove " + juce::String{knob.x} + " " + juce::String{knob.y} + " sleep 0.6 mousedown 1 ";

        // The loading screen covers the knob at first. A click that gets through is a gesture without a value.
        playUntil([&] {
            useMouse(press + "mouseup 1");
            return !lane.heard.empty();
        });
        useMouse(press + "mousemove_relative 0 25 sleep 0.1 mousemove_relative 0 25 sleep 0.1 mouseup 1");
        playUntil([&] { return lane.heard.ends_with("v)"); });
        return lane.heard;
    }

    void useMouse(const juce::String& commands) {
        juce::ChildProcess mouse;
        ASSERT_TRUE(mouse.start("xdotool " + commands));
        playUntil([&] { return !mouse.isRunning(); });
    }

    static std::unique_ptr<juce::XmlElement> xmlOf(const juce::MemoryBlock& block) {
        return juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
    }

    static constexpr int blockSize = 64;
    host::HostedPlugin plugin;
};

/// Every file and folder under the home and the temporary folder, by its path from there.
std::set<std::string> namesOnDisk() {
    std::set<std::string> names;
    for (const char* variable : {"HOME", "TMPDIR"}) {
        const std::filesystem::path root = std::getenv(variable);
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator entry{root, error}, end; !error && entry != end;
             entry.increment(error))
            names.insert(std::string{variable} + "/" + entry->path().lexically_relative(root).string());
    }
    return names;
}

std::set<std::string> newNames(const std::set<std::string>& before) {
    std::set<std::string> added;
    std::ranges::set_difference(namesOnDisk(), before, std::inserter(added, added.end()));
    return added;
}

struct HostedEditor : testing::Test {
    HostedEditor() { makeXErrorsFatal(); }
};

TEST_F(HostedEditor, TwoSideBySideEachMoveAndFollowTheirOwnParameters) {
    const juce::Point<int> knob = findMixKnob();
    std::array<Track, 2> tracks;
    for (Track& track : tracks) track.prepare();
    const std::array windows{EditorWindow{tracks[0].plugin.instance()},
                             EditorWindow{tracks[1].plugin.instance(), {900, 600}}};
    for (Track& track : tracks) ASSERT_TRUE(track.pageComesUp());

    for (const int i : {0, 1}) {
        EXPECT_EQ(windows[i].editor().getLocalBounds(), juce::Rectangle(1000, 650));
        EXPECT_EQ(tracks[i].plugin.get("g_mix"), 100.0);
        EXPECT_THAT(tracks[i].dragMixDown(windows[i].editor().localPointToGlobal(knob)),
                    testing::MatchesRegex(R"((\(\))+\(v+\))"));
        EXPECT_NEAR(tracks[i].plugin.get("g_mix"), 75.0, 0.01) << "50 of the 200 pixels of its travel";
        ASSERT_TRUE(tracks[i].playUntil([&] { return static_cast<double>(tracks[i].mixOnPage()) == 0.75; }));
    }

    EXPECT_TRUE(tracks[0].pageFollowsAutomationTo(30.0));
    EXPECT_TRUE(tracks[1].pageFollowsAutomationTo(60.0));
    EXPECT_NEAR(tracks[0].plugin.get("g_mix"), 30.0, 0.01);
}

TEST_F(HostedEditor, OpensAndClosesFiftyTimesAndLeavesNothingBehind) {
    const juce::File log{"~/.config/TarnovelaPlugin/webview2.log"};
    const juce::String logBefore = log.loadFileAsString();
    Track track;
    const auto openFor = [&](std::chrono::milliseconds time) {
        const EditorWindow window{track.plugin.instance()};
        if (time > 0ms) runMessagesFor(time);
    };
    openFor(0ms);
    const int descriptors = countOpenDescriptors();

    constexpr std::array times{0ms, 0ms, 5ms, 50ms, 600ms};
    for (int round = 0; round < 50; ++round) {
        if (round == 25) track.prepare();
        openFor(times[round % times.size()]);
    }
    {
        const EditorWindow window{track.plugin.instance()};
        EXPECT_TRUE(track.pageComesUp());
        EXPECT_FALSE(webKitProcesses().empty());
    }

    RecordProperty("descriptors_after_first_opening", descriptors);
    RecordProperty("descriptors_after_52_openings", countOpenDescriptors());
    EXPECT_EQ(countOpenDescriptors(), descriptors);
    EXPECT_THAT(browserProcesses(), IsEmpty());
    EXPECT_TRUE(runMessagesUntil([] { return webKitProcesses().empty(); }));

    // Every browser asks the plug-in for its environment, which logs its one attempt.
    const juce::String attempt =
        "hr=0x00000000 env=1 runtime=auto udf=" + juce::File::getSpecialLocation(juce::File::tempDirectory)
                                                      .getChildFile("TarnovelaPlugin_WebView2")
                                                      .getFullPathName();
    EXPECT_EQ(log.loadFileAsString(), logBefore + juce::String::repeatedString(attempt + "\r\n", 52));
}

TEST_F(HostedEditor, OpeningAgainAddsNoNameToTheHomeOrTheTemporaryFolder) {
    // The project keeps the sound of the first page, so only a page that follows a new value has surely loaded. A new
    // instance's page sets its own sound when it first comes up, and only then would it follow.
    Track track;
    track.prepare();
    const auto openAndClose = [&](double mixPercent) {
        const EditorWindow window{track.plugin.instance()};
        ASSERT_TRUE(track.pageComesUp());
        ASSERT_TRUE(track.pageFollowsAutomationTo(mixPercent));
    };
    openAndClose(20.0);
    const std::set<std::string> afterFirst = namesOnDisk();
    RecordProperty("names_after_first_opening", static_cast<int>(afterFirst.size()));

    openAndClose(30.0);
    openAndClose(40.0);
    EXPECT_THAT(newNames(afterFirst), IsEmpty()) << "after three openings";

    // Two at once, and one closed while the other goes on.
    Track second;
    second.prepare();
    {
        const EditorWindow stays{track.plugin.instance()};
        {
            const EditorWindow closes{second.plugin.instance(), {900, 600}};
            ASSERT_TRUE(track.pageFollowsAutomationTo(50.0));
            ASSERT_TRUE(second.pageComesUp());
            ASSERT_TRUE(second.pageFollowsAutomationTo(60.0));
            EXPECT_THAT(newNames(afterFirst), IsEmpty()) << "with two editors open";
        }
        EXPECT_TRUE(track.pageFollowsAutomationTo(70.0));
    }
    EXPECT_TRUE(runMessagesUntil([] { return webKitProcesses().empty(); }));
    EXPECT_THAT(newNames(afterFirst), IsEmpty()) << "after both have closed";
}

TEST_F(HostedEditor, OutlivesAKilledBrowserAndOpensAgain) {
    Track track;
    track.prepare();
    {
        const EditorWindow window{track.plugin.instance()};
        ASSERT_TRUE(track.pageComesUp());
        ASSERT_EQ(browserProcesses().size(), 1u);
        kill(browserProcesses().front(), SIGKILL);
        EXPECT_TRUE(track.playUntil([] { return webKitProcesses().empty(); }));
        track.plugin.set("g_mix", 10.0);
        runMessagesFor(200ms);
    }
    EXPECT_THAT(browserProcesses(), IsEmpty());

    const EditorWindow window{track.plugin.instance()};
    EXPECT_TRUE(track.pageFollowsAutomationTo(40.0));
}

} // namespace
} // namespace tarnovela::test
