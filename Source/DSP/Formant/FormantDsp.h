#pragma once

#include "DSP/Block.h"
#include "DSP/Formant/FormantFilter.h"
#include "DSP/Formant/FormantSettings.h"
#include "DSP/Formant/OverlapAdd.h"
#include "DSP/LevelMeter.h"
#include "DSP/OnePole.h"
#include "DSP/Ramps.h"
#include "DSP/ScopeTap.h"

namespace tarnovela::dsp {

/// Moves the formants of a voice and leaves its pitch, which makes the singer sound smaller or larger.
class FormantDsp {
public:
    /// Also the latency: about 21 ms at the usual rates.
    static constexpr int frameSizeFor(double sampleRate) noexcept {
        return sampleRate <= 50000.0 ? 1024 : sampleRate <= 100000.0 ? 2048 : 4096;
    }

    void prepare(double rate, int maxBlockSize, int channels);
    void reset() noexcept;
    void process(juce::AudioBuffer<float>& buffer) noexcept;

    /// On, or still fading out.
    bool isSwitchedOn() const noexcept { return !onRamp.restsAtZero(); }

    FormantSettings requested;

    LevelMeter inputMeter, outputMeter;
    ScopeTap scope; ///< Its input is delayed like the output.
    Published<int> latency{frameSizeFor(defaultSampleRate)};
    Published<bool> active{false}; ///< Shifted sound is coming out.

private:
    static FormantSettings sanitise(const FormantSettings& settings) noexcept;

    bool hasShiftedOutput() const noexcept { return samplesSinceFrame < frameSize; }

    void readControls() noexcept;
    void processChunk(const Block& chunk) noexcept;
    void passChunk(const Block& chunk) noexcept;
    void stepControls() noexcept;
    void glideShift() noexcept;
    void processFrame(int numChannels) noexcept;
    bool isNeutral() const noexcept;

    int frameSize = frameSizeFor(defaultSampleRate);
    bool prepared = false;

    OverlapAdd frames;
    FormantFilter filter;
    std::vector<float> power;
    juce::AudioBuffer<float> dryScratch;
    std::int64_t samplesSinceFrame = frameSize; ///< Since the last shifted frame.
    /// Switched off all that time: once that is a frame long, no frame still to be heard was shifted.
    std::int64_t samplesSwitchedOff = 0;
    bool skippingFrames = false;

    SlewRamp onRamp, mixRamp;
    OnePole shift; ///< In semitones.
    double shiftTarget = 0.0;
};

} // namespace tarnovela::dsp
