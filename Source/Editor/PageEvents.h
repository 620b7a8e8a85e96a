#pragma once

#include "Editor/DeEssScope.h"
#include "Editor/DriveScope.h"
#include "Editor/FormantScope.h"
#include "Parsing/JsonObjects.h"
#include "PluginProcessor.h"

#include <array>
#include <functional>

namespace tarnovela {

/// Turns what the audio thread publishes into the events that feed the page's meters and displays. It takes the held
/// extremes and the pitch frames, so a processor has at most one of these, on one thread.
class PageEvents {
public:
    using Sink = std::function<void(const juce::Identifier& name, const juce::var& payload)>;

    /// Throws away the pitch frames that were queued while nobody was looking.
    PageEvents(TarnovelaAudioProcessor& source, Sink eventSink);

    /// One tick's events.
    void sendAll();

    /// Makes the next tick send the sample rate and the tempo even though they have not changed.
    void repeatInfo() noexcept { lastInfoSampleRate = 0.0; }

private:
    void sendMeters();
    void sendComp();
    void sendDrive();
    void sendMod();
    void sendDouble();
    void sendTune();
    void sendDeEss();
    void sendFormant();
    void sendGate();
    void sendLimiter();
    void sendInfo();

    /// Every stage's event begins with the stage's two meters.
    template <typename Engine> void sendStage(const char* name, Engine& engine, JsonMembers members);

    int popTuneFrames();
    juce::Array<juce::var> takeTuneFrames();
    juce::Array<juce::var> takeLimiterHistory();

    TarnovelaAudioProcessor& processor;
    Sink sink;

    double lastInfoSampleRate = 0.0;
    double lastInfoBpm = 0.0;
    float compGrDb = 0.0f;
    float limiterGrDb = 0.0f;
    int limiterHistoryRead = 0;
    std::array<dsp::PitchFrame, 512> tuneFrames{};

    DeEssScope deEssScope;
    FormantScope formantScope;
    DriveScope driveScope;
};

} // namespace tarnovela
