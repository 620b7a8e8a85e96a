#pragma once

#include "DSP/Block.h"
#include "DSP/DelayLine.h"
#include "DSP/OnePole.h"

namespace tarnovela::dsp {

/// The gap between the voice and its reverb. It glides to a new length, and its output is always stereo.
class Predelay {
public:
    static constexpr int chunkSamples = 256;
    using Chunk = std::array<std::array<float, chunkSamples>, maxChannels>;

    void prepare(double rate);
    void clear() noexcept;
    void aimAt(double ms) noexcept;
    void snap() noexcept { delaySamples.snap(); }

    /// The block is no longer than a chunk.
    void process(const Block& block, Chunk& output) noexcept;

private:
    void processGliding(const Block& block, Chunk& output) noexcept;
    void processAtRest(const Block& block, Chunk& output) noexcept;

    double sampleRate = defaultSampleRate;
    std::array<DelayLine, maxChannels> lines;
    Glide delaySamples;
};

} // namespace tarnovela::dsp
