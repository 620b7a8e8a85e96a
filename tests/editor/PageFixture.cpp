// Records what the plug-in tells its page, for the page's own tests to play back:
//   parameters  [{id, kind, properties, value}] of a new instance. The kind is slider, toggle or comboBox; the
//               properties and the value are those of the relay's propertiesChanged and valueChanged events.
//   ticks       one object for each tick of speech with every stage on: its events by name, in the order sent.
#include "Editor/PageEvents.h"
#include "editor/EditorWindow.h"
#include "plugin/Processor.h"
#include "support/Browser.h"

#include <iostream>

namespace tarnovela::test {
namespace {

constexpr double recordedSeconds = 4.0;
constexpr int tickMs = 33;
constexpr double songBpm = 128.0;

juce::var recordParameters() {
    const Processor processor;
    return ScriptedEditor{*processor}.describeRelays();
}

juce::var recordTicks() {
    const int tickSamples = samplesIn(tickMs / 1000.0);
    Processor processor{everythingOn};
    processor.transport.bpm = songBpm;
    processor.prepare(testRate, tickSamples);
    processor->limiterEngine.editorOpen.store(true);

    juce::Array<juce::var> ticks;
    PageEvents events{*processor, [&](const juce::Identifier& name, const juce::var& payload) {
                          addMembers(ticks.getReference(ticks.size() - 1), {{name, payload}});
                      }};
    inBlocks(toAudio(speech(recordedSeconds)), tickSamples, [&](Audio& block, int) {
        processor.process(block);
        ticks.add(makeObject());
        events.sendAll();
    });
    return ticks;
}

int writeFixture(const char* path) {
    const juce::var fixture =
        makeObject({{"tickMs", tickMs}, {"parameters", recordParameters()}, {"ticks", recordTicks()}});
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(path));
    if (file.replaceWithText(juce::JSON::toString(fixture, true))) return 0;
    std::cerr << "cannot write " << path << '\n';
    return 1;
}

} // namespace
} // namespace tarnovela::test

int main(int argc, char** argv) {
    return tarnovela::test::runWithWebViews(argc, argv, [&] {
        if (argc == 2) return tarnovela::test::writeFixture(argv[1]);
        std::cerr << "usage: scripts/with-display tarnovela_page_fixture OUT.json\n";
        return 2;
    });
}
