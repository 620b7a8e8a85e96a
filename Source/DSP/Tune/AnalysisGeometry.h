#pragma once

#include "DSP/Math.h"

namespace tarnovela::dsp {

/// The sizes of the pitch analysis at one sample rate, in samples.
struct AnalysisGeometry {
    static constexpr double hopsPerSecond = 400.0;
    static constexpr double decimatedRateHz = 24000.0;
    static constexpr double lowestPitchHz = 65.0;
    static constexpr int shortestHop = 32;

    /// Room for the search around a lag that was found at the decimated rate.
    static constexpr int refinementMargin = 16;

    double sampleRate = defaultSampleRate;
    int decimation = std::max(1, roundToInt(sampleRate / decimatedRateHz));
    int hop = std::max(shortestHop, roundToInt(sampleRate / hopsPerSecond)) / decimation * decimation;
    int maxLag = static_cast<int>(std::ceil(sampleRate / lowestPitchHz));
    int lagsDecimated = static_cast<int>(std::ceil(sampleRate / decimation / lowestPitchHz));
    int windowLength = decimation * lagsDecimated + maxLag + refinementMargin; ///< Of the full-rate block.
};

} // namespace tarnovela::dsp
