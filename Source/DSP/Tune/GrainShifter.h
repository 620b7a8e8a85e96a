#pragma once

#include "DSP/Tune/EpochMarker.h"
#include "DSP/Tune/Shifting.h"

namespace tarnovela::dsp {

/// The input around one pitch mark, placed at a time of the output.
struct Grain {
    double positionAt(double time, double formantRatio) const noexcept {
        return (time - outputTime) * formantRatio + sourcePosition;
    }

    double outputTime = 0.0;
    double sourcePosition = 0.0; ///< What is read at `outputTime`.
    double spacing = 1.0;        ///< Samples until the next grain.
    std::int64_t epochIndex = -1;
    bool voiced = false;
};

/// The shifter of Studio mode. It cuts the voice into single periods and lays them out again at the corrected
/// spacing. Each keeps its waveform, so the formants stay unless `formantRatio` moves them.
class GrainShifter {
public:
    /// Time for the tracker and the marks to see beyond the end of a grain of the lowest voice.
    static int latencyFor(const AnalysisGeometry& geometry) noexcept { return geometry.hop + 3 * geometry.maxLag; }

    GrainShifter() noexcept;

    void prepare(const AnalysisGeometry& geometry) noexcept;
    void reset() noexcept;
    void process(const TuneInput& input, const PitchTracker& tracker, double formantRatio, ChannelSamples wet) noexcept;

private:
    static constexpr int fadeSteps = 4096;

    void advanceTo(double time, const PitchTracker& tracker) noexcept;
    void begin(const Grain& grain, const PitchTracker& tracker) noexcept;
    Grain findGrain(double time, std::int64_t startIndex) const noexcept;
    double nextSpacing(const Grain& grain, const PitchTracker& tracker) const noexcept;
    double voicedSpacing(const Grain& grain, const PitchTracker& tracker) const noexcept;
    double unvoicedSpacing(const Grain& grain) const noexcept;
    float fadeOutAt(double progress) const noexcept;

    int maxLag = 0;
    int latency = 0;
    double unvoicedPeriod = 0.0;
    std::array<float, fadeSteps + 1> halfCosine{};

    EpochMarker epochs;
    Grain current; ///< Fading out.
    Grain next;    ///< Fading in.
    bool started = false;
};

} // namespace tarnovela::dsp
