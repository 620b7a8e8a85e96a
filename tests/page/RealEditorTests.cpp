// The page in the real editor, with nothing standing in for anything.
#include "page/PlayingEditor.h"
#include "support/Browser.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace tarnovela::test {
namespace {

using namespace std::chrono_literals;

juce::var storedByPage(const Processor& processor) { return juce::JSON::parse(processor->getUiBlob()); }

/// The least that the browser's own processes held over a second: what comes and goes is no growth.
double browserMib() {
    double least = std::numeric_limits<double>::max();
    for (int look = 0; look < 10; ++look) {
        runMessagesFor(std::chrono::milliseconds{100});
        double pages = 0.0;
        for (const int process : webKitProcesses()) {
            double size = 0.0, resident = 0.0;
            std::ifstream{"/proc/" + std::to_string(process) + "/statm"} >> size >> resident;
            pages += resident;
        }
        least = std::min(least, pages * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0));
    }
    return least;
}

/// Counts whatever a host would hear of the parameters.
struct ParameterWatch final : juce::AudioProcessorListener {
    explicit ParameterWatch(juce::AudioProcessor& watched) : processor{watched} { processor.addListener(this); }
    ~ParameterWatch() override { processor.removeListener(this); }

    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { ++moves; }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    int moves = 0;
};

/// The second preset in slot A; in slot B every parameter somewhere else, and the dose moved with the editor closed.
juce::MemoryBlock saveEditedProject() {
    Processor processor;
    {
        const PlayingEditor editor{processor};
        EXPECT_TRUE(editor.finishesLoading());
        editor.click("[title='Next preset']");
        editor.click(".compare");
        EXPECT_TRUE(runMessagesUntil([&] { return storedByPage(processor)["slot"] == "B"; }));
        EXPECT_TRUE(runMessagesUntil([&] { return processor->apvts.state["uiPreset"].toString().contains("Heavy"); }));
    }
    juce::Random random{1};
    for (auto* parameter : processor->getParameters()) parameter->setValueNotifyingHost(random.nextFloat());
    processor.set({{"g_dose", 75}});

    juce::MemoryBlock project;
    processor->getStateInformation(project);
    return project;
}

TEST(RealPage, GivesANewInstanceTheFirstFactoryPreset) {
    Processor processor;
    const PlayingEditor editor{processor};
    ASSERT_TRUE(editor.finishesLoading());

    EXPECT_TRUE(editor.shows(".current", "^No.01Chorus Drip$"));
    const Settings expected{{"double_on", 1}, {"double_amount", 100}, {"dly_on", 0}, {"tune_key", 1},
                            {"rev_mode", 1},  {"limiter_on", 1},      {"g_dose", 50}};
    for (const auto& [id, value] : expected) EXPECT_FLOAT_EQ(processor.get(id), value) << id;
}

TEST(RealPage, OpensASavedProjectWithoutMovingOrLosingAnything) {
    const juce::MemoryBlock project = saveEditedProject();
    Processor processor;
    processor->setStateInformation(project.getData(), static_cast<int>(project.getSize()));
    const ParameterWatch watch{*processor};

    const PlayingEditor editor{processor};
    ASSERT_TRUE(editor.finishesLoading());
    ASSERT_TRUE(runMessagesUntil([&] { return storedByPage(processor)["slots"]["B"]["dose"] == juce::var{0.75}; }));
    EXPECT_TRUE(editor.shows(".current", R"(^No.02Heavy \*$)"));
    EXPECT_EQ(watch.moves, 0);

    editor.click(".compare");
    EXPECT_TRUE(runMessagesUntil([&] { return processor.get("g_dose") == 50 && processor.get("tune_retune") == 0; }));
}

// A simulation is never silent, so a display that falls silent with the voice is showing the real thing.
TEST(RealPage, ShowsTheVoiceAndItsSilenceOnEveryDisplay) {
    struct Case {
        const char *module, *withVoice, *inSilence;
    };
    Processor processor;
    PlayingEditor editor{processor};
    ASSERT_TRUE(editor.finishesLoading());
    editor.click("[data-tab=DE-ESS] .led");
    editor.click("[data-tab=DRIVE] .led");

    const auto expectToFollow = [&](const Case& display) {
        editor.setVoiceMuted(false);
        EXPECT_TRUE(editor.shows("main", display.withVoice)) << display.module;
        editor.setVoiceMuted(true);
        EXPECT_TRUE(editor.shows("main", display.inSilence)) << display.module;
    };
    expectToFollow({"HOME", R"(PEAK-\d)", "PEAK-inf"});
    for (const Case display :
         {Case{"GATE", "SCOPEOPEN", "SCOPECLOSED"}, Case{"TUNE", "CORRECTING|IN TUNE", "LISTENING"},
          Case{"FORMANT", R"(F1\d+ Hz)", R"(F1\u2014)"}, Case{"COMP", "GR-[1-9]", R"(IN\u2212\u221e)"},
          Case{"DE-ESS", "GR-[1-9]", "GR0,0"}, Case{"DRIVE", R"(OUT-\d)", R"(IN\u2212\u221e)"},
          Case{"LIMIT", R"(TP.\u2212\d)", R"(TP.\u2014)"}}) {
        editor.openTab(display.module);
        expectToFollow(display);
    }

    // These two report what the engine does to the voice, not the voice itself.
    editor.setVoiceMuted(false);
    EXPECT_TRUE(editor.reaches("doubleFeed.track.latest.delaysMs[0] > 0 && modFeed.track.latest > 0"));
}

// The meters write their levels into styles at every frame, for as long as the editor is open. A hundred such styles
// written as attributes took WebKitGTK several hundred MiB in these twenty seconds.
TEST(RealPage, LetsStylesChangeAtEveryFrameWithoutTheBrowserGrowing) {
    Processor processor;
    const ScriptedEditor page{*processor};
    page.run(R"(new Promise((resolve, reject) => document.head.append(
        Object.assign(document.createElement("script"), { src: "/dc-lite.js", onload: resolve, onerror: reject }))))");
    page.run(R"(void dcMount(
        `<x-dc><sc-for list="{{ bars }}" as="bar"><i style="--level: {{ bar }}; --peak: 0"></i></sc-for></x-dc>`,
        `class Component extends DCLogic {
            state = { frame: 0 };
            componentDidMount() { setInterval(() => this.setState(({ frame }) => ({ frame: frame + 1 })), 5); }
            renderVals() {
                return { bars: Array.from({ length: 100 }, (_, i) => ((this.state.frame * 7 + i * 13) % 1000) / 1000) };
            }
        }`,
        {}, document.body.appendChild(document.createElement("div"))))");
    ASSERT_TRUE(pageReaches(page.browser(), "document.querySelectorAll('i[style]').length === 100"));
    runMessagesFor(std::chrono::seconds{2});

    const double before = browserMib();
    runMessagesFor(std::chrono::seconds{20});
    EXPECT_LT(browserMib(), before + 20.0);
}

/// While this exists, the browsers that start make every collection of their script heap a full one. What dead objects
/// hold outside that heap otherwise goes only at the next full collection, a minute or more later, and its rise and
/// fall of tens of MiB would hide a growth of a few MiB a minute.
class EveryCollectionFull {
public:
    EveryCollectionFull() { setenv(variable, "0", 1); }
    ~EveryCollectionFull() { unsetenv(variable); }
    EveryCollectionFull(const EveryCollectionFull&) = delete;
    EveryCollectionFull& operator=(const EveryCollectionFull&) = delete;

private:
    static constexpr const char* variable = "JSC_useGenerationalGC";
};

// The page's own meters and strip keys, with its markup, styles and render values, many of them and at every frame:
// what the browser keeps of each change shows within seconds. Their levels handed down as custom properties grew
// WebKitGTK by hundreds of MiB a minute here.
TEST(RealPage, LetsItsMetersAndStripMoveAtEveryFrameWithoutTheBrowserGrowing) {
    const EveryCollectionFull collections;
    Processor processor;
    const ScriptedEditor page{*processor};
    page.run(
        R"(Promise.all(["/dc-lite.js", "/home3d.js"].map(src => new Promise((resolve, reject) => document.head.append(
        Object.assign(document.createElement("script"), { src, onload: resolve, onerror: reject, async: false }))))))");
    page.run(R"((async () => {
        const page = document.createElement("template");
        page.innerHTML = await (await fetch("/_template.html")).text();
        const part = (selector) => page.content.querySelector(selector).outerHTML;
        dcMount(
            `<x-dc><helmet>${page.content.querySelector("helmet").innerHTML}</helmet><div class="page">
                <sc-for list="{{meters}}" as="meter">${part(".meter")}</sc-for>
                <div class="strip-keys"><sc-for list="{{keys}}" as="module">${part(".strip-slot")}</sc-for></div>
            </div></x-dc>`,
            `class Component extends DCLogic {
                state = { frame: 0 };
                componentDidMount() {
                    const next = () => {
                        this.setState(({ frame }) => ({ frame: frame + 1 }));
                        requestAnimationFrame(next);
                    };
                    requestAnimationFrame(next);
                }
                renderVals() {
                    const level = (i) => ((this.state.frame * 7 + i * 13) % 100) / 100;
                    const mods = Object.fromEntries(MODS.map(({ id }) => [id, { on: true }]));
                    const app = (i) =>
                        ({ state: { p: { dose: 1, mods }, on: true, tab: "HOME", lv: { o: level(i) }, anim: true } });
                    return {
                        meters: Array.from({ length: 60 }, (_, i) => meterView("IN", "", level(i), level(i + 50))),
                        keys: Array.from({ length: 48 }, (_, i) => stripKeyView(app(i), MODS[i % MODS.length])),
                    };
                }
            }`,
            {}, document.body.appendChild(document.createElement("div")));
    })())");
    ASSERT_TRUE(
        pageReaches(page.browser(), "document.querySelectorAll('.meter .bar, .strip-slot .level').length === 108"));
    runMessagesFor(5s);

    const double growth = browserGrowthPerMinute(30s);
    std::printf("the browser grew by %.1f MiB a minute\n", growth);
    EXPECT_LT(growth, 20.0);
}

} // namespace
} // namespace tarnovela::test
