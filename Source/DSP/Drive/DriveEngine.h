#pragma once

#include "DSP/Block.h"
#include "DSP/DelayLine.h"
#include "DSP/Drive/CrispyCurve.h"
#include "DSP/Drive/DriveBand.h"
#include "DSP/Drive/DriveSettings.h"
#include "DSP/Drive/FourLaneOversampler.h"
#include "DSP/LevelMeter.h"
#include "DSP/ScopeTap.h"

#include <vector>

namespace tarnovela::dsp {

/// Swaps one band of the voice for a saturated copy of the same loudness. Only the difference between the two is
/// added to the input, so what lies outside the band stays clean.
class DriveEngine {
public:
    DriveEngine();

    void prepare(double rate, int maxBlockSize, int numChannels);
    void reset() noexcept;
    void process(juce::AudioBuffer<float>& buffer) noexcept;

    DriveSettings settings;
    bool idle = true; ///< Off and faded out: the audio is only delayed.
    Published<int> latencySamples;

    LevelMeter inputMeter;
    LevelMeter outputMeter;
    ScopeTap scope; ///< Its input is delayed to line up with its output.

private:
    /// The curve and its loudness, which only change with the amount.
    struct Shape {
        void follow(float drive, const DriveCompensation& compensations) noexcept {
            if (drive == amount) return;
            amount = drive;
            curve = CrispyCurve::at(drive);
            compensation = compensations.compensationFor(drive);
        }

        float amount = -1.0f;
        CrispyCurve curve;
        float compensation = 1.0f;
    };

    struct Control {
        Shape shape;
        float wetGain = 0.0f;
        float on = 0.0f;
    };

    void prepareOversampler();
    void resetFilters() noexcept;
    void applySettings() noexcept;
    bool hasFadedOut() const noexcept;
    void processChunk(const Block& chunk) noexcept;
    void delayInput(const Block& chunk, const Block& aligned) noexcept;
    void computeControls(int numSamples) noexcept;
    Control nextControl() noexcept;
    void splitBand(const Block& chunk) noexcept;
    void saturate(int numChannels, int numSamples) noexcept;
    void saturateRun(std::span<const Float4> fast, int numChannels, int start, int length) noexcept;
    void mixInto(const Block& chunk, const Block& aligned) noexcept;
    Float4 nextDriven(const Control& control, Float4 saturatedBand, Float4 cleanBandAndDry) noexcept;

    /// Samples that take each step of the curve together: enough to overlap, few enough to stay at hand.
    static constexpr int curveRun = 16;

    DriveSettings applied;
    int chunkSize = 512;
    int channelCount = maxChannels;
    bool prepared = false;

    DriveCompensation compensation;
    DriveBand band;
    /// The band and the input go up together. The saturated band comes down one way; the band and the input come
    /// down the other unharmed, to get the same phase shift.
    FourLaneOversampler oversampler;
    std::vector<Float4> bandAndInput, saturatedFast, saturated, clean;
    DcBlocker dcBlocker;
    std::array<DelayLine, maxChannels> alignmentDelays;
    juce::AudioBuffer<float> alignedDry;
    std::vector<Control> controls;
    Shape shape;
    Ramp amount, mix, onRamp;
};

} // namespace tarnovela::dsp
