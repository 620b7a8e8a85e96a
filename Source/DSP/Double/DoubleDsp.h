#pragma once

#include "DSP/Block.h"
#include "DSP/Double/DoubleSettings.h"
#include "DSP/Double/DoubleVoice.h"
#include "DSP/LevelMeter.h"
#include "DSP/Ramps.h"
#include "DSP/SvfSection.h"

namespace tarnovela::dsp {

/// Artificial double tracking: beside the undelayed voice, one flat and one sharp copy that drift on their own.
class DoubleDsp {
public:
    using Voice = DoubleVoice;
    static constexpr int numVoices = 2;

    void prepare(double rate, int maxBlockSize, int channelCount);
    void reset() noexcept;
    void process(juce::AudioBuffer<float>& buffer) noexcept;

    DoubleSettings settings;

    LevelMeter inputMeter, outputMeter;
    Published<bool> active{false};
    std::array<Published<float>, numVoices> delayMs, detuneCents;
    Published<float> correlation{1.0f}; ///< Between the left and the right output.

private:
    /// Lowers the copies on a consonant, which would otherwise be heard three times.
    struct TransientDucker {
        void prepare(double sampleRate) noexcept;
        void reset() noexcept;
        void listen(double level) noexcept;
        double nextGain() noexcept;

        EnvelopeFollower fast;
        OnePole slow, gain;
    };

    struct PannedVoice {
        Voice voice;
        SteppedControl left, right;
    };

    struct CorrelationSums {
        void add(double left, double right) noexcept;

        double product = 0.0, leftEnergy = 0.0, rightEnergy = 0.0;
    };

    void listen(double mono) noexcept;
    void listenWhileIdle(const Block& block) noexcept;
    void updateVoices() noexcept;

    void addCopies(const Block& block, int i) noexcept;
    void publish() noexcept;

    int numChannels = maxChannels;
    DelayLine ring;
    SvfSection highPass;
    TransientDucker ducker;
    DoubleClock clock;
    std::array<PannedVoice, numVoices> voices;
    OnePole intensity, width;
    SteppedControl dryTrim;
    CorrelationSums sums;
    SlewRamp onRamp;
    bool prepared = false, idle = true;
};

} // namespace tarnovela::dsp
