#pragma once

#include "DSP/Lanes.h"
#include "DSP/RealFft.h"

#include <vector>

namespace tarnovela::dsp {

struct YinResult {
    float period = 0.0f;       ///< In samples of the searched signal; 0 when there is none.
    float aperiodicity = 1.0f; ///< Near 0 for a steady tone, near 1 for noise.
    float level = 0.0f;        ///< RMS of the compared window.
};

/// Finds the period of a window by the YIN method, with checks against the octave errors that the method is prone to.
class YinDetector {
public:
    void prepare(int newWindowLength, int newMaxLag);

    /// How many samples `search` reads.
    int inputLength() const noexcept { return windowLength + longestLag; }

    /// `x` ends with the newest sample. A `limit` above 0 shortens the window; a `previousPeriod` of 0 means none.
    YinResult search(const float* x, int limit, float minLag, float maxLag, float threshold,
                     float previousPeriod) noexcept;

private:
    /// What one search looks for.
    struct Query {
        int lo, hi;
        float threshold, previousPeriod;
    };

    void loadFrame(const float* x) noexcept;
    void crossCorrelate(int lengthA, int lengthB) noexcept;
    void computeDifference(int window, int lastLag) noexcept;
    int localMinimumNear(float lag, int lo, int hi) const noexcept;

    int firstDip(const Query& query) const noexcept;
    int subMultipleOf(int tau, const Query& query) const noexcept;
    int shortenedToPrevious(int tau, const Query& query) const noexcept;
    int doubledIfBetter(int tau, const Query& query) const noexcept;
    int lengthenedToPrevious(int tau, const Query& query) const noexcept;

    int windowLength = 0, longestLag = 0;
    RealFft fft;
    float scale = 1.0f;                ///< Undoes whatever gain the transforms have.
    std::vector<float> frame;          ///< The input, newest sample first.
    std::vector<float> windowSpectrum; ///< Of the compared window.
    std::vector<float> work;           ///< Ends up as the cross-correlation.
    std::vector<double> energy;        ///< Running sums of the frame's squares.
    std::vector<double> diff;          ///< The squared difference between the window and itself, by lag.
    std::vector<double> runningSums;   ///< Of `diff`.
    std::vector<float> cmnd;           ///< `diff` over its own cumulative mean.
};

/// Sharpens a period that was found at a lower rate, against the signal at the full rate.
class FullRateRefiner {
public:
    static constexpr int widestRadius = 12;

    void prepare(int longestLength);

    /// The lag within `radius` of `lag` at which the newest `n` of the `length` samples repeat best. The radius is at
    /// most `widestRadius`, and the length at most the prepared one.
    float refine(const float* x, int length, int n, float lag, int radius) noexcept;

private:
    /// Enough to hide the time that each addition takes, and enough for the lags that are searched at 48 kHz.
    static constexpr int lagsAtOnce = 12;

    /// For the lags of a search and their two neighbours, with room to fill the last group.
    using Sums = std::array<double, (2 * widestRadius + 3 + lagsAtOnce - 1) / lagsAtOnce * lagsAtOnce>;

    /// For each lag from `first` to `last`, the sum of the squared differences between the newest `n` samples and
    /// those that many samples earlier.
    Sums squaredDifferences(int n, int first, int last) const noexcept;

    /// So that neighbouring lags are neighbours in memory.
    std::vector<double> newestFirst;
};

} // namespace tarnovela::dsp
