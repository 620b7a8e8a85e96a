/*
 * Does the editor's work on the test's own thread, sending events, flipping listen switches and
 * calling preset functions, while two repeaters keep processing audio and saving state on the same
 * processor. The few expectations only show that data really flowed meanwhile.
 */
#include "Editor/PageEvents.h"
#include "Presets/PresetBridge.h"
#include "plugin/Processor.h"
#include "support/Repeater.h"

#include <gtest/gtest.h>

namespace tarnovela::test {
namespace {

// The real verdict is ThreadSanitizer's.
TEST(EditorThreads, ShareNothingUnguardedWithTheAudioThreadOrAStateSave) {
    constexpr int leastRounds = 50;
    Processor processor{everythingOn};
    processor.prepare();
    processor->limiterEngine.editorOpen.store(true);

    int pitchFrames = 0;
    PageEvents events{*processor,
                      [&](const juce::Identifier&, const juce::var& payload) { pitchFrames += payload["f"].size(); }};
    juce::Component editor;
    PresetBridge presets{processor->apvts, processor->stateLock, juce::File::createTempFile({})};
    const auto functions = presets.withNativeFunctions({}, editor).getNativeFunctions();

    const Audio voice = toAudio(speech(1.0));
    // The repeaters are declared after everything they use, so they are destroyed before it.
    const Repeater audio{[&] {
        processor.transport.bpm += 1.0;
        processor.midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0);
        processor.play(voice);
    }};
    const Repeater saves{[&] {
        juce::MemoryBlock project;
        processor->getStateInformation(project);
    }};

    // The three sides run at their own speeds, so the loop goes on until each has done its minimum
    // and they have truly overlapped.
    for (int tick = 0; tick < leastRounds || saves.rounds.load() < leastRounds || audio.rounds.load() < 3; ++tick) {
        events.sendAll();
        processor->tuneEngine->tracker.estimateKey();
        processor->deEssDsp.listenEnabled.store(tick % 2 == 0);
        processor->sidechainPump.listenEnabled.store(tick % 3 == 0);
        processor->setUiBlob(juce::String{tick});
        // The list must report the index marked just before it, even with a save running in
        // between.
        functions.at("tarnovelaPresetMark")({makeObject({{"idx", tick}})}, [](const juce::var&) {});
        functions.at("tarnovelaPresetList")(
            {}, [&](const juce::var& reply) { EXPECT_EQ(int{reply["current"]["idx"]}, tick); });
    }
    EXPECT_GT(pitchFrames, 0);
}

} // namespace
} // namespace tarnovela::test
