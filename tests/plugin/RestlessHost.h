/*
 * Drives a processor with random automation, MIDI, transport jumps, editor switches and block
 * lengths. RestlessHost draws all of them from one seeded generator, so adding or removing a draw
 * changes everything after it for that seed. The processor has to be prepared beforehand and
 * outlive the host. Every block goes through runBlock, the one call held to the rules of the audio
 * thread.
 */
#pragma once

#include "plugin/Processor.h"

#include <random>

// Under RealtimeSanitizer, whatever a function with this mark reaches may not allocate, lock or call the system.
#if __has_cpp_attribute(clang::nonblocking)
#define ON_THE_AUDIO_THREAD [[clang::nonblocking]]
#else
#define ON_THE_AUDIO_THREAD
#endif

namespace tarnovela::test {

// Neither clears the MIDI nor moves the transport; both are left to the caller, outside the marked
// function.
inline void runBlock(juce::AudioProcessor& processor, Audio& block, juce::MidiBuffer& midi,
                     bool bypassed) noexcept ON_THE_AUDIO_THREAD {
    if (bypassed)
        processor.processBlockBypassed(block, midi);
    else
        processor.processBlock(block, midi);
}

/// A host that does whatever a host may, and a little more, always in the same order for one seed.
class RestlessHost {
public:
    RestlessHost(Processor& hosted, unsigned seed) : processor{hosted}, random{seed} {}

    Audio playBlock(int numChannels) {
        if (oneIn(2)) automate();
        if (oneIn(4)) playMidi();
        if (oneIn(50)) moveTransport();
        if (oneIn(50)) touchEditorSwitches();

        Audio block = nextInput(numChannels);
        runBlock(*processor, block, processor.midi, oneIn(20));
        processor.midi.clear();
        processor.transport.samplePosition += block.getNumSamples();
        return block;
    }

private:
    int below(std::size_t limit) { return static_cast<int>(random() % limit); }
    bool oneIn(std::size_t times) { return below(times) == 0; }

    /// The ends of a range are where things break, so they come up often.
    void automate() {
        const auto& parameters = processor->getParameters();
        // Usually three changes, now and then as many as there are parameters. They are drawn with
        // repeats, so even then some may stay untouched.
        for (int count = oneIn(40) ? parameters.size() : 3; count > 0; --count) {
            const auto position = static_cast<float>(oneIn(3) ? below(2) : below(1001) / 1000.0);
            parameters[below(parameters.size())]->setValueNotifyingHost(position);
        }
        // Comes last to override a random hit on the power switch, which could otherwise leave the
        // plug-in off for many blocks.
        processor.set({{"g_power", !oneIn(10)}});
    }

    void playMidi() {
        const std::array<juce::uint8, 64> systemExclusive{};
        // Positions run from -20 to 579, so events can fall before the block or past its end,
        // above all in blocks of 0, 1 or 37 samples.
        for (int count = oneIn(30) ? 300 : 2; count > 0; --count)
            processor.midi.addEvent(juce::MidiMessage{oneIn(2) ? 0x90 : 0x80, below(128), below(128)}, below(600) - 20);
        if (oneIn(10)) processor.midi.addEvent(juce::MidiMessage::allNotesOff(1), 0);
        if (oneIn(10)) processor.midi.addEvent(juce::MidiMessage::createSysExMessage(systemExclusive.data(), 64), 0);
    }

    void moveTransport() {
        processor.transport.bpm = std::array{0.0, 20.0, 97.5, 120.0, 999.0}[below(5)];
        processor.transport.playing = !oneIn(4);
        processor.transport.samplePosition = below(2000000) - 500000;
        // A play head taken away stays away until the transport is next moved, which happens in
        // about one block in 50.
        processor->setPlayHead(oneIn(5) ? nullptr : &processor.transport);
    }

    void touchEditorSwitches() {
        // These are members of the processor and not parameters, so automate cannot reach them.
        processor->sidechainPump.listenEnabled.store(oneIn(2));
        processor->deEssDsp.listenEnabled.store(oneIn(2));
        processor->limiterEngine.editorOpen.store(oneIn(2));
    }

    Audio nextInput(int numChannels) {
        // Lengths are drawn without regard to the size the processor was prepared for, and include
        // an empty block.
        const int length = oneIn(60) ? 9001 : std::array{0, 1, 37, 256, 511, 512, 1500}[below(7)];
        Audio block{numChannels, length};
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < length; ++i)
                block.setSample(channel, i, voice[(played + i + 7 * channel) % voice.size()]);
        played += length;
        return block;
    }

    Processor& processor;
    std::mt19937 random;
    // Four seconds in all, played round and round; each channel reads it 7 samples further on than
    // the one before, so the sides differ.
    const Signal voice = joined({speech(3.0), noise(0.0, 0.3), sine(220.0, -3.0, 0.5), silence(0.2)});
    std::size_t played = 0;
};

} // namespace tarnovela::test
