// The editor with its real browser. A script plays the page.
#include "editor/EditorWindow.h"
#include "plugin/Processor.h"
#include "support/Browser.h"
#include "support/MessageLoop.h"
#include "support/PageMessages.h"
#include "support/Singing.h"

#include <gtest/gtest.h>

#include <map>

namespace tarnovela::test {
namespace {

// Hands the state over as a host does when it saves a project and loads it into another instance.
void restore(const Processor& from, const Processor& into) {
    juce::MemoryBlock project;
    from->getStateInformation(project);
    into->setStateInformation(project.getData(), static_cast<int>(project.getSize()));
}

TEST(Editor, GivesEveryParameterARelayOfItsKindInAWindowOfFixedSize) {
    const Processor processor;
    const ScriptedEditor page{*processor};
    EXPECT_FALSE(page.editor().isResizable());
    EXPECT_TRUE(pageReaches(page.browser(), "innerWidth === 1000 && innerHeight === 650"));

    std::map<juce::String, int> kinds;
    const juce::var relays = page.describeRelays();
    // The index that the page is told must lead to the same parameter as the relay's id, or a
    // control would move a stranger.
    for (const juce::var& relay : *relays.getArray()) {
        ++kinds[relay["kind"]];
        EXPECT_EQ(processor->getParameters()[relay["properties"]["parameterIndex"]],
                  processor->apvts.getParameter(relay["id"].toString()));
    }
    EXPECT_EQ(kinds, (std::map<juce::String, int>{{"slider", 84}, {"toggle", 41}, {"comboBox", 20}}));

    page.run("Juce.getSliderState('g_out').setNormalisedValue(0.75)");
    page.run("Juce.getToggleState('tune_byp_11').setValue(true)");
    page.run("Juce.getComboBoxState('tune_key').setChoiceIndex(7)");
    EXPECT_EQ(processor.get("g_out"), 12.0f);
    EXPECT_EQ(processor.get("tune_byp_11"), 1.0f);
    EXPECT_EQ(processor.get("tune_key"), 7.0f);
}

TEST(Editor, TellsThePageWhoseValuesHoldAndWhetherToPlayTheIntro) {
    Processor processor;
    // Each editor here lives for one statement. The second one, on the same processor, must no
    // longer get the intro.
    EXPECT_EQ(jsonOf(ScriptedEditor{*processor}.call("tarnovelaInit")), "{'fresh': true, 'intro': true, 'fs': 0}");
    processor.prepare();
    EXPECT_EQ(jsonOf(ScriptedEditor{*processor}.call("tarnovelaInit")),
              "{'fresh': false, 'intro': false, 'fs': 48000}");

    const Processor reloaded;
    // The project carries over that its values hold, but not that the intro has played. The rate
    // is 0 because this instance was never prepared.
    restore(processor, reloaded);
    EXPECT_EQ(jsonOf(ScriptedEditor{*reloaded}.call("tarnovelaInit")), "{'fresh': false, 'intro': true, 'fs': 0}");
}

TEST(Editor, TellsTheTempoToAPageThatBeganToListenLate) {
    Processor processor;
    processor.transport.bpm = 128.0;
    processor.prepare();
    processor.play(toAudio(silence(0.01)));
    const ScriptedEditor page{*processor};
    // Two meter events must pass before anything listens for the tempo, so an announcement made in
    // that time has gone unheard.
    page.run("new Promise(resolve => __JUCE__.backend.addEventListener('tarnovelaMeters', resolve))");
    page.run("new Promise(resolve => __JUCE__.backend.addEventListener('tarnovelaMeters', resolve))");

    // The listener comes before the call. The other way round, the event could arrive with nobody
    // to hear it.
    const juce::var info = page.run(R"(new Promise(resolve => {
        __JUCE__.backend.addEventListener('tarnovelaInfo', resolve);
        Juce.getNativeFunction('tarnovelaInit')();
    }))");

    EXPECT_EQ(jsonOf(info), "{'fs': 48000, 'bpm': 128}");
}

TEST(Editor, TicksAboutThirtyTimesASecond) {
    Processor processor;
    processor.prepare();
    const ScriptedEditor page{*processor};
    // The last 31 times span 30 intervals, and 850 to 1150 ms for them mean about 26 to 35 events
    // a second. With fewer than 31 times the difference is NaN, which fails the comparison, so the
    // wait goes on.
    page.run("window.times = [], __JUCE__.backend.addEventListener('tarnovelaMeters', () => times.push(Date.now()))");

    // A busy machine delays ticks, so this waits for one second in which it did not.
    EXPECT_TRUE(pageReaches(page.browser(), "Math.abs(times.at(-1) - times.at(-31) - 1000) < 150"));
    // 30 intervals times 1000 ms, divided by the time they took: 1000 ms give 30.0.
    testing::Test::RecordProperty(
        "events_per_second", page.run("(30000 / (times.at(-1) - times.at(-31))).toFixed(1)").toString().toStdString());
}

TEST(Editor, TakesWhatTheDisplaysShowAlsoWhileThePageIsHidden) {
    Processor processor;
    processor.prepare();
    const ScriptedEditor page{*processor};
    page.run("window.heard = 0, __JUCE__.backend.addEventListener('tarnovelaComp', () => ++heard)");
    const auto heard = [&] { return static_cast<int>(page.run("heard")); };
    ASSERT_TRUE(runMessagesUntil([&] { return heard() > 0; }));

    page.browser().setVisible(false);
    // Read after hiding, so that an event still under way while the page was visible is less
    // likely to count as one sent in hiding.
    const int heardWhileShown = heard();
    // Both differ from the resting values, 0 dB and a gain of 1, that `take` returns below once a
    // tick has collected them.
    processor->compEngine.publishedGrDb.offer(-6.0f);
    processor->limiterEngine.minGain.offer(0.5f);
    runMessagesFor(std::chrono::milliseconds{300});

    EXPECT_EQ(heard(), heardWhileShown);
    EXPECT_EQ(processor->compEngine.publishedGrDb.take(), 0.0f) << "taken by a tick, although nothing was sent";
    EXPECT_EQ(processor->limiterEngine.minGain.take(), 1.0f);

    page.browser().setVisible(true);
    EXPECT_TRUE(runMessagesUntil([&] { return heard() > heardWhileShown; }));
}

TEST(Editor, KeepsTextOutsideAsciiInTheInterfaceStateAndInPresets) {
    // An accented letter, and a character that takes four bytes in UTF-8 and two units in a script
    // string.
    const auto title = juce::String::fromUTF8("Canción 🎤");
    const Processor processor, reloaded;
    {
        const ScriptedEditor page{*processor};
        EXPECT_TRUE(page.call("tarnovelaUiSet", "5"));
        // A number comes back as text.
        EXPECT_EQ(jsonOf(page.call("tarnovelaUiGet")), "'5'");
        EXPECT_TRUE(page.call("tarnovelaUiSet", title.quoted()));
        // Without an argument the call still succeeds but must not clear the state: the reloaded
        // instance has to return the title.
        EXPECT_TRUE(page.call("tarnovelaUiSet"));
        EXPECT_TRUE(page.call("tarnovelaPresetSave", title.quoted() + ", '', {mods: {}}, false")["ok"]);
        page.call("tarnovelaPresetMark", "{name: " + title.quoted() + "}");
    }
    restore(processor, reloaded);

    // This instance has neither saved nor marked a preset itself, so the title must reach it
    // through the project and the preset folder.
    const ScriptedEditor page{*reloaded};
    EXPECT_EQ(page.call("tarnovelaUiGet").toString(), title);
    const juce::var list = page.call("tarnovelaPresetList");
    EXPECT_EQ(list["items"][0]["name"].toString(), title);
    EXPECT_EQ(list["current"]["name"].toString(), title);
    EXPECT_TRUE(juce::File{"~/Documents/TARNOVELA/Presets/" + title + ".tarnovela"}.existsAsFile());
}

TEST(Editor, NamesTheKeyOnceEnoughHasBeenSung) {
    Processor processor{{{"tune_on", 1}}};
    processor.prepare();
    const ScriptedEditor page{*processor};
    EXPECT_EQ(jsonOf(page.call("tarnovelaTuneKey")), "{'ok': false, 'key': 0, 'minor': false, 'strength': 0}");

    // Nine notes of half a second. All of them belong to both A minor and C major, so only their
    // weight decides: A is sung three times, C and E twice, B and D once. Key 9 is A, since 57
    // modulo 12 is 9.
    for (const int note : {57, 59, 60, 62, 64, 60, 57, 64, 57})
        processor.play(toAudio(vowel(juce::MidiMessage::getMidiNoteInHertz(note), 0.5)));

    EXPECT_TRUE(
        jsonOf(page.call("tarnovelaTuneKey")).starts_with("{'ok': true, 'key': 9, 'minor': true, 'strength': 0."));
}

TEST(Editor, SwitchesTheListensAndLeavesNoneOnWhenItCloses) {
    const Processor processor;
    const auto flags = [&] {
        return std::array{processor->sidechainPump.listenEnabled.load(), processor->deEssDsp.listenEnabled.load(),
                          processor->limiterEngine.editorOpen.load()};
    };
    {
        const ScriptedEditor page{*processor};
        EXPECT_EQ(jsonOf(page.call("tarnovelaScListen", "true")), "{'listen': true}");
        EXPECT_EQ(flags(), (std::array{true, false, true}));
        // A call without an argument switches the listen off.
        EXPECT_EQ(jsonOf(page.call("tarnovelaScListen")), "{'listen': false}");
        EXPECT_EQ(jsonOf(page.call("tarnovelaDeEssListen", "1")), "{'listen': true}");
        EXPECT_EQ(flags(), (std::array{false, true, true}));
        // Leaves a listen on, so that closing the editor has something to switch off.
        page.call("tarnovelaScListen", "true");
    }
    EXPECT_EQ(flags(), (std::array{false, false, false}));
}

} // namespace
} // namespace tarnovela::test
