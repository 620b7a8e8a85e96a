/*
 * Loops a voice through the hosted plug-in while its editor is on show. Audio is pulled by the
 * default sound device or, without one, by a thread that keeps time itself, while the calling
 * thread runs the message loop until the window's close button stops it. The objects live on one
 * function's stack and go in reverse order: the window, the playback, then the voice that the
 * playback reads.
 */
#include "host/Audition.h"

#include "host/Voice.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <iostream>
#include <thread>

#include <X11/Xlib.h>

namespace tarnovela::host {
namespace {

constexpr int numChannels = 2;

/// The voice, over and over, through the plug-in.
class VoiceLoop final : public juce::AudioSource {
public:
    explicit VoiceLoop(HostedPlugin& hostedPlugin) : plugin{hostedPlugin} {}

    // Has to run before the first block, since the loop takes its position modulo the length of
    // the voice. It may run again with another rate, and the voice then starts over.
    void prepareToPlay(int blockSize, double sampleRate) override {
        voice = loadVoice(sampleRate);
        position = 0;
        plugin.prepare(sampleRate, blockSize, numChannels);
    }

    // There is nothing to do, as `HostedPlugin::prepare` releases the plug-in's resources itself.
    void releaseResources() override {}

    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override {
        if (info.buffer->getNumChannels() < numChannels) return info.clearActiveBufferRegion();
        // Refers to the caller's memory from `startSample` on, so the plug-in's output lands there
        // without a copy.
        juce::AudioBuffer<float> block{info.buffer->getArrayOfWritePointers(), numChannels, info.startSample,
                                       info.numSamples};
        for (int i = 0; i < info.numSamples; ++i) {
            for (int channel = 0; channel < numChannels; ++channel)
                block.setSample(channel, i, voice.getSample(0, position));
            position = (position + 1) % voice.getNumSamples();
        }
        plugin.process(block);
    }

private:
    HostedPlugin& plugin;
    juce::AudioBuffer<float> voice;
    int position = 0;
};

/// Stands in for a sound device, so that the displays move without one.
std::jthread playUnheard(juce::AudioSource& source) {
    // These are static so that the thread can use them without a capture after this function has
    // returned. A block is 48000 * 10 / 1000 = 480 frames.
    static constexpr double sampleRate = 48000.0;
    static constexpr std::chrono::milliseconds blockDuration{10};
    static constexpr int blockSize = static_cast<int>(sampleRate * blockDuration.count() / 1000);
    source.prepareToPlay(blockSize, sampleRate);

    // The source is held by reference, so it must outlive the returned thread.
    return std::jthread{[&source](const std::stop_token& stop) {
        juce::AudioBuffer<float> block{numChannels, blockSize};
        // Due times advance by a fixed step from the start, not from the moment of waking, so
        // small delays do not add up.
        for (auto due = std::chrono::steady_clock::now(); !stop.stop_requested(); due += blockDuration) {
            std::this_thread::sleep_until(due);
            source.getNextAudioBlock(juce::AudioSourceChannelInfo{block});
        }
    }};
}

class Playback {
public:
    explicit Playback(juce::AudioSource& source) {
        devices.initialiseWithDefaultDevices(0, numChannels);
        if (devices.getCurrentAudioDevice() != nullptr) {
            // The source goes in first; adding the callback then has the player prepare it with
            // the device's rate and block size.
            player.setSource(&source);
            devices.addAudioCallback(&player);
        } else {
            std::cerr << "There is no sound device, so the voice plays unheard.\n";
            clock = playUnheard(source);
        }
    }

private:
    // The devices call the player, so they go first.
    juce::AudioSourcePlayer player;
    juce::AudioDeviceManager devices;
    // Declared last and so destroyed first: it asks its thread to stop and waits for it. It stays
    // empty when a device plays.
    std::jthread clock;
};

class EditorWindow final : public juce::DocumentWindow {
public:
    explicit EditorWindow(juce::AudioPluginInstance& plugin)
        : DocumentWindow{plugin.getName(), juce::Colours::black, minimiseButton | closeButton} {
        setUsingNativeTitleBar(true);
        // The window owns the editor and takes its size, so the editor is gone before the plug-in
        // is.
        setContentOwned(plugin.createEditorIfNeeded(), true);
        centreWithSize(getWidth(), getHeight());
        setVisible(true);
    }

    void closeButtonPressed() override { juce::MessageManager::getInstance()->stopDispatchLoop(); }
};

} // namespace

bool hasDisplay() {
    // Left to itself, the framework would try the first display, whoever that belongs to.
    return juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isNotEmpty() &&
           !juce::Desktop::getInstance().isHeadless();
}

void audition(HostedPlugin& plugin) {
    // As in any DAW, a refused request (there may be no window manager) is no reason to end the program.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

    VoiceLoop voice{plugin};
    const Playback playback{voice};
    const EditorWindow window{plugin.instance()};
    juce::MessageManager::getInstance()->runDispatchLoop();
}

} // namespace tarnovela::host
