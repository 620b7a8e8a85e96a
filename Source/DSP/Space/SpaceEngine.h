#pragma once

#include "DSP/Published.h"
#include "DSP/Space/PlateReverb.h"
#include "DSP/Space/Predelay.h"
#include "DSP/Space/SpringReverb.h"
#include "DSP/Space/TapeDelay.h"

namespace tarnovela::dsp {

/// A tape delay, and after it a spring or a plate.
class SpaceEngine {
public:
    /// The synced delay time in quarter notes, from 1/32 to 2/1.
    static constexpr std::array divisionBeats{0.125,     1.0 / 6.0, 0.25, 0.375, 1.0 / 3.0, 0.5, 0.75,
                                              2.0 / 3.0, 1.0,       1.5,  2.0,   3.0,       4.0, 8.0};

    static double delayTimeSeconds(const SpaceSettings& settings, double bpm) noexcept;

    /// Infinite when the delay sustains itself.
    static double tailSeconds(const SpaceSettings& settings, double bpm) noexcept;

    void prepare(double rate, int maxBlockSize);
    void reset() noexcept;
    void process(juce::AudioBuffer<float>& buffer, juce::AudioPlayHead* playHead) noexcept;

    SpaceSettings settings;

    /// The host's last tempo.
    Published<double> bpm{defaultBpm};

private:
    using Chunk = Predelay::Chunk;

    void passOnSettings() noexcept;
    void restartReverb() noexcept;
    void switchModel() noexcept;

    void processReverb(const Block& block) noexcept;
    void runModel(ReverbMode model, const Chunk& input, Chunk& output, int numSamples) noexcept;
    void addPreviousModel(int numSamples) noexcept;
    void mixReverb(const Block& block) noexcept;
    void mixSamples(const Block& block, int start, int end) noexcept;

    double sampleRate = defaultSampleRate;
    bool prepared = false;
    TapeDelay tape;
    SpringReverb spring;
    PlateReverb plate;

    Predelay predelay;
    Glide reverbMix, reverbOnLevel;
    Chunk predelayed{}, wet{}, previousWet{};

    ReverbMode activeModel = ReverbMode::spring;
    bool fading = false; ///< The other model still rings.
    bool idle = false;   ///< The reverb is off and has faded out.
    int quietCount = 0;
};

} // namespace tarnovela::dsp
