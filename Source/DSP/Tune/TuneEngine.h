#pragma once

#include "DSP/Block.h"
#include "DSP/LevelMeter.h"
#include "DSP/Ramps.h"
#include "DSP/Tune/GrainShifter.h"
#include "DSP/Tune/SpliceShifter.h"
#include "DSP/Tune/TuneSettings.h"

namespace tarnovela::dsp {

/// Pitch correction: tracks the voice, shifts it to the target note and blends it with the equally delayed input.
/// Too large for the stack.
class TuneEngine {
public:
    static int latencyFor(int mode, double sampleRate) noexcept;

    void prepare(double rate, int maxBlockSize, int channels);
    void reset() noexcept;

    /// Which of a block's events belong to the samples at hand, when the block is handed over in pieces: those from
    /// `firstSample` on, and those after the block only with its last piece.
    struct MidiWindow {
        int firstSample = 0;
        bool endsTheBlock = true;
    };

    /// Each event of `midi`, which may be null, takes effect at its own sample.
    void process(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer* midi) noexcept { process(buffer, midi, {}); }
    void process(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer* midi, MidiWindow window) noexcept;

    /// Also for the time in which the stage is bypassed, so that no note hangs.
    void handleMidi(const std::uint8_t* data, int size) noexcept;

    TuneSettings settings;
    bool idle = true; ///< Switched off and faded out: the input is only delayed.

    PitchTracker tracker;
    LevelMeter inputMeter, outputMeter;
    Published<bool> active{false};
    Published<int> currentMode{TuneSettings::studioMode};
    Published<int> latency{latencyFor(TuneSettings::studioMode, defaultSampleRate)};
    PublishedNotes heldForEditor;

private:
    /// The modes differ in latency and cannot be mixed, so a change fades out, switches and fades in.
    struct ModeDip {
        void start() noexcept { counter = -length; }
        void stop() noexcept { counter = length + 1; }
        bool isRunning() const noexcept { return counter <= length; }
        bool isAtBottom() const noexcept { return counter == -1; }
        float nextGain() noexcept;

        int length = 1;
        int counter = length + 1; ///< Negative on the way down.
    };

    bool isLive() const noexcept { return currentMode.load() == TuneSettings::liveMode; }

    void resetShifters() noexcept;
    void publishHeldNotes() noexcept;
    void readControls() noexcept;
    void followModeSetting() noexcept;
    void enterPendingMode() noexcept;
    PitchTrackerSettings trackerSettings() const noexcept;

    void processRange(const Block& block, int start, int end) noexcept;
    void passDelayed(const Block& block, int start, int end) noexcept;
    void processSample(ChannelSamples samples) noexcept;
    void wake() noexcept;
    void analyseIfDue() noexcept;
    void shift(ChannelSamples wet) noexcept;
    void blendWithDry(ChannelSamples samples) noexcept;

    double sampleRate = defaultSampleRate;
    int numChannels = maxChannels;
    bool prepared = false;

    TuneInput input;
    std::vector<float> decimatedBlock, fullRateBlock;
    GrainShifter grain;
    SpliceShifter splice;
    NoteCounter notes;

    SlewRamp onRamp, mixRamp;
    OnePole formantRatio;
    double formantTarget = 1.0;
    ModeDip modeDip;
    int pendingMode = TuneSettings::studioMode;
};

} // namespace tarnovela::dsp
