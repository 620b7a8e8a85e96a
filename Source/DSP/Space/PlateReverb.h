#pragma once

#include "DSP/ControlClock.h"
#include "DSP/DelayLine.h"
#include "DSP/Lfo.h"
#include "DSP/OnePole.h"

namespace tarnovela::dsp {

/// A plate: all-pass diffusers into a network of eight delay lines that all feed each other.
class PlateReverb {
public:
    static constexpr int numLines = 8;

    /// All but the decay are 0..1.
    struct Parameters {
        float size = 0.5f, decaySeconds = 1.0f, damping = 0.24f, tone = 0.5f, chaos = 0.25f, width = 1.0f;
    };

    void prepare(double rate, int maxBlockSize);
    void reset() noexcept;

    /// Writes the wet signal alone.
    void process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept;

    /// Orthogonal, so the network loses only what its absorption filters take.
    static void hadamard8(std::array<float, numLines>& values) noexcept;

    Parameters parameters;

private:
    struct Controls {
        void aimAt(const Parameters& parameters) noexcept;
        std::array<Glide*, 6> all() noexcept { return {&size, &decaySeconds, &damping, &tone, &chaos, &width}; }

        Glide size, decaySeconds, damping, tone, chaos, width;
    };

    struct AllPass {
        float process(float x) noexcept;

        DelayLine ring;
        int delaySamples = 1;
    };

    struct Line {
        void setDecay(double lowSeconds, double highSeconds, double sampleRate) noexcept;
        float read(float modulationSamples) noexcept;

        DelayLine ring;
        Phasor lfo;
        float delaySamples = 0.0f;
        float pole = 0.0f, gain = 0.0f, output = 0.0f; ///< The absorption filter.
    };

    void updateParameters() noexcept;
    float diffuse(float x, int channel) noexcept;
    std::array<float, maxChannels> runNetwork(float left, float right) noexcept;

    double sampleRate = defaultSampleRate;
    Controls controls;
    ControlClock<32> clock;
    std::array<std::array<AllPass, 4>, maxChannels> diffusers;
    std::array<Line, numLines> lines;
    float modulationSamples = 0.0f;
    Svf highPass, toneShelf;
};

} // namespace tarnovela::dsp
