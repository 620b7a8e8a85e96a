#pragma once

#include "DSP/Block.h"
#include "DSP/Gate/GateSettings.h"
#include "DSP/Ramps.h"
#include "DSP/SlidingMax.h"
#include "DSP/Svf.h"

#include <optional>

namespace tarnovela::dsp {

/// The level that the gate listens to: the peaks of the voice's own band, so that rumble and hiss do not open it.
class GateDetector {
public:
    void prepare(double sampleRate);
    void clear() noexcept;

    void jumpTo(const GateSettings& settings) noexcept;
    void glideTo(const GateSettings& settings) noexcept;

    /// Nobody hears the filters, so they move once per block.
    void advanceFilters(int samples) noexcept;

    static constexpr int maxRun = 64;
    using Envelopes = std::array<std::optional<float>, maxRun>;

    /// The envelope of each frame of a run of at most `maxRun`. A sample that is not finite gives none, and the
    /// detector starts afresh.
    void measure(const Block& run, Envelopes& envelopes) noexcept;

private:
    /// The highest of the channels' band-passed samples, or none for a sample that is not finite.
    void bandPeaks(const Block& run, std::array<float, maxRun>& peaks) noexcept;
    std::optional<float> follow(float peak) noexcept;

    struct SidechainFilter {
        void prepare(double sampleRate) noexcept;
        void jumpTo(float frequencyHz) noexcept;
        void advance(int samples) noexcept;

        SimpleSvf svf;
        RatioRamp frequency;
    };

    SidechainFilter highPass;
    SidechainFilter lowPass;
    SlidingMax recentPeak;
    float releaseCoefficient = 0.0f;
    float envelope = 0.0f;
};

} // namespace tarnovela::dsp
