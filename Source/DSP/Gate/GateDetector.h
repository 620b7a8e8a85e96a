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

    /// The envelope. A sample that is not finite gives none, and the detector starts afresh.
    std::optional<float> next(const Frame& input, int numChannels) noexcept;

private:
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
