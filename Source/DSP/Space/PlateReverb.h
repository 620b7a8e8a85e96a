#pragma once

#include "DSP/ControlClock.h"
#include "DSP/OnePole.h"
#include "DSP/Space/DelayLanes.h"

namespace tarnovela::dsp {

/// A plate: all-pass diffusers into a network of eight delay lines that all feed each other.
class PlateReverb {
public:
    static constexpr int numLines = 8;
    static constexpr int numBanks = numLines / floatLanes;

    /// All but the decay are 0..1.
    struct Parameters {
        float size = 0.5f, decaySeconds = 1.0f, damping = 0.24f, tone = 0.5f, chaos = 0.25f, width = 1.0f;
    };

    void prepare(double rate, int maxBlockSize);
    void reset() noexcept;

    /// Writes the wet signal alone.
    void process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept;

    /// Orthogonal, so the network loses only what its absorption filters take.
    static void hadamard8(std::array<Float4, numBanks>& values) noexcept;

    Parameters parameters;

private:
    struct Controls {
        void aimAt(const Parameters& parameters) noexcept;

        /// All that the coefficients follow from. The width acts at every sample.
        std::array<Glide*, 5> tuning() noexcept { return {&size, &decaySeconds, &damping, &tone, &chaos}; }

        Glide size, decaySeconds, damping, tone, chaos, width;
    };

    /// The ring is as long as the delay, so a sample is stored where it was read and neighbours do not meet.
    struct AllPass {
        void process(std::span<float> samples) noexcept;

        std::vector<float> ring;
        std::size_t index = 0;
    };

    /// Four of the lines.
    struct Bank {
        void tune(const PerLane<double>& delaySamples, double lowSeconds, double highSeconds,
                  double sampleRate) noexcept;
        void read(float modulationSamples, LaneRun run) noexcept;

        DelayLanes ring;
        DelayLanes::Delays delays;
        LfoLanes lfos;
        Float4 poles = 0.0f, gains = 0.0f, outputs = 0.0f; ///< The absorption filters.
    };

    int startRun(int samplesWanted) noexcept;
    void updateParameters() noexcept;
    void diffuse(const float* input, std::span<float> output, int channel) noexcept;
    void runNetwork(float* left, float* right, int numSamples) noexcept;
    void shapeOutput(float* left, float* right, int numSamples) noexcept;

    double sampleRate = defaultSampleRate;
    int longestRun = 1;
    Controls controls;
    ControlClock<reverbControlSamples> clock;
    bool outOfTune = true; ///< The coefficients no longer match the controls.
    std::array<std::array<AllPass, 4>, maxChannels> diffusers;
    std::array<Bank, numBanks> banks;
    float modulationSamples = 0.0f;
    Svf highPass, toneShelf;
};

} // namespace tarnovela::dsp
