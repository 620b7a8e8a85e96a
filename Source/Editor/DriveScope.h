#pragma once

#include "DSP/ScopeTap.h"

#include <array>
#include <memory>

namespace tarnovela {

/// The Drive stage's oscilloscope: a few periods of input and output, held still on a rising zero crossing.
class DriveScope {
public:
    static constexpr int pointCount = 360;
    using Waveform = std::array<float, pointCount>;

    void capture(const dsp::ScopeTap& tap, double sampleRate);

    Waveform inputWaveform{};
    Waveform outputWaveform{};
    float windowSeconds = 0.02f;
    bool periodFound = false;

private:
    static constexpr int sampleCount = 4096;
    static constexpr int decimation = 4;
    using Samples = std::array<float, sampleCount>;

    struct alignas(32) Buffers {
        Samples input{};
        Samples output{};
        std::array<float, sampleCount / decimation> work{};
    };

    /// In samples; 0 when the input does not repeat.
    int findPeriod(double sampleRate);
    float findTrigger(int latestStart, int searchSamples) const;
    static Waveform resample(const Samples& samples, float start, int windowSamples);

    std::unique_ptr<Buffers> buffers = std::make_unique<Buffers>();
};

} // namespace tarnovela
