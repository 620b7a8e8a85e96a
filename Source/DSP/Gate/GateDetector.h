#pragma once

#include "DSP/Block.h"
#include "DSP/Gate/GateSettings.h"
#include "DSP/Ramps.h"
#include "DSP/SlidingMax.h"
#include "DSP/Svf.h"

#include <array>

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
    using Run = std::array<float, maxRun>;

    /// The envelope of each frame of a run of at most `maxRun`. A sample that is not finite gives 0, and the detector
    /// starts afresh; true if that happened.
    bool measure(const Block& run, Run& envelopes) noexcept;

private:
    /// The highest of the channels' band-passed samples, or NaN for a sample that is not finite. True if any was not.
    bool bandPeaks(const Block& run, Run& peaks) noexcept;
    void follow(const float* peaks, float* envelopes, int count) noexcept;
    void forget() noexcept;

    struct SidechainFilter {
        void prepare(double sampleRate) noexcept;
        void jumpTo(float frequencyHz) noexcept;
        void advance(int samples) noexcept;

        SimpleSvf svf;
        RatioRamp frequency;
    };

    SidechainFilter highPass;
    SidechainFilter lowPass;
    RunSlidingMax recentPeak;
    float releaseCoefficient = 0.0f;
    float envelope = 0.0f;
};

} // namespace tarnovela::dsp
