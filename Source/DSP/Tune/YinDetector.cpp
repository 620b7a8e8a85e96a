/*
 * Estimates how long a signal takes to repeat, first by a transform over a wide range of lags,
 * then by direct sums around one lag. A search reverses the input, derives the squared difference
 * for each lag from energies and a cross-correlation, and divides it by its running mean. The lag
 * choosers then run in a fixed order on those shared arrays, each taking the lag that the one
 * before it settled on. The buffers are sized in the prepare methods, so these come first. The
 * refiner shares no state with the detector and takes its lag as an argument.
 */
#include "DSP/Tune/YinDetector.h"

#include "DSP/Math.h"
#include "DSP/PeakFit.h"

namespace tarnovela::dsp {
namespace {

constexpr int shortestLength = 8;
// Keeps the neighbour below a chosen lag at 1 or more, the first lag for which a difference is
// computed.
constexpr int shortestLag = 2;
constexpr int noLag = -1;
constexpr double silentEnergy = 1e-12;

/// No voice changes its period by this factor from one search to the next.
constexpr float leapRatio = 1.7f;

} // namespace

void YinDetector::prepare(int newWindowLength, int newMaxLag) {
    windowLength = std::max(shortestLength, newWindowLength);
    longestLag = std::max(shortestLength, newMaxLag);

    // This length is enough to keep the correlation from wrapping round: at the longest lag, the
    // last window sample meets index windowLength - 1 + longestLag, the last of the frame.
    fft.prepare(inputLength());
    frame.assign(inputLength(), 0.0f);
    windowSpectrum.assign(fft.size() + 2, 0.0f);
    work.assign(fft.size() + 2, 0.0f);
    energy.assign(inputLength() + 1, 0.0);
    diff.assign(longestLag + 1, 0.0);
    runningSums.assign(longestLag + 1, 0.0);
    cmnd.assign(longestLag + 1, 1.0f);

    // A lone 1 correlated with itself should give 1 at lag 0, so whatever comes out is the gain of
    // the transforms. A gain of 1024 would make the scale 1/1024. The next search overwrites the
    // frame.
    frame[0] = 1.0f;
    crossCorrelate(1, 1);
    scale = std::abs(work[0]) > 1e-9f ? 1.0f / work[0] : 1.0f;
}

YinResult YinDetector::search(const float* x, int limit, float minLag, float maxLag, float threshold,
                              float previousPeriod) noexcept {
    if (fft.size() == 0) return {};

    const int window = limit > 0 ? std::min(limit, windowLength) : windowLength;
    loadFrame(x);
    const auto level = static_cast<float>(std::sqrt(energy[window] / window));

    const auto wantedHi = static_cast<int>(std::ceil(maxLag));
    // Two lags more than wanted are computed, and the query ends at least one short of them, so
    // the reads at tau + 1 find values of this search and not of an earlier one. With longestLag
    // 500 and maxLag 600, lastLag is 499 and hi is 498.
    const int lastLag = std::min(longestLag - 1, wantedHi + 2);
    const Query query{std::max(shortestLag, static_cast<int>(std::floor(minLag))), std::min(wantedHi, lastLag - 1),
                      threshold, previousPeriod};
    if (energy[window] < silentEnergy || query.hi <= query.lo + 2) return {.level = level};

    crossCorrelate(window, inputLength());
    computeDifference(window, lastLag);

    int tau = firstDip(query);
    // Each pass can divide the lag by 2 or 3, so a lag of 600 can come down through 300 and 150 to
    // 75. Once no shorter dip qualifies, the remaining passes change nothing.
    for (int attempt = 0; attempt < 3; ++attempt) tau = subMultipleOf(tau, query);
    tau = shortenedToPrevious(tau, query);
    tau = doubledIfBetter(tau, query);
    tau = lengthenedToPrevious(tau, query);

    // The fit uses the plain difference, because the divisor in cmnd changes with the lag and
    // would shift the bottom of the dip.
    const double offset = parabolicDipOffset(diff[tau - 1], diff[tau], diff[tau + 1]);
    return {static_cast<float>(tau + offset), cmnd[tau], level};
}

void YinDetector::loadFrame(const float* x) noexcept {
    std::reverse_copy(x, x + inputLength(), frame.begin());
    for (int i = 0; i < inputLength(); ++i) energy[i + 1] = energy[i] + static_cast<double>(frame[i]) * frame[i];
}

/// The first `lengthA` samples of the frame against its first `lengthB`, through the product of their spectra.
void YinDetector::crossCorrelate(int lengthA, int lengthB) noexcept {
    // The transforms work in place, so both buffers still hold old results and must be cleared
    // past the copied samples.
    std::fill(std::copy_n(frame.begin(), lengthA, windowSpectrum.begin()), windowSpectrum.end(), 0.0f);
    std::fill(std::copy_n(frame.begin(), lengthB, work.begin()), work.end(), 0.0f);
    fft.forward(windowSpectrum.data());
    fft.forward(work.data());

    for (int k = 0; k <= fft.size() / 2; ++k) {
        const float aRe = windowSpectrum[2 * k], aIm = windowSpectrum[2 * k + 1];
        const float bRe = work[2 * k], bIm = work[2 * k + 1];
        work[2 * k] = bRe * aRe + bIm * aIm;
        work[2 * k + 1] = bIm * aRe - bRe * aIm;
    }
    fft.inverse(work.data());
}

void YinDetector::computeDifference(int window, int lastLag) noexcept {
    // The running sums go first, so that the divisions can go two at a time.
    double sum = 0.0;
    for (int tau = 1; tau <= lastLag; ++tau) {
        // The square is expanded: the energy of the window, plus that of the window tau samples
        // earlier, minus twice their product. For a nearly periodic signal these almost cancel,
        // and rounding could leave a value just below 0.
        diff[tau] = std::max(0.0, energy[window] + energy[tau + window] - energy[tau] - 2.0 * scale * work[tau]);
        sum += diff[tau];
        runningSums[tau] = sum;
    }

    int tau = 1;
    for (; tau + 1 <= lastLag; tau += 2) {
        const Double2 sums = Double2::load_unaligned(&runningSums[tau]);
        const Double2 lags{static_cast<double>(tau), static_cast<double>(tau + 1)};
        const Double2 normalised =
            xsimd::select(sums > Double2(0.0), lags * Double2::load_unaligned(&diff[tau]) / sums, Double2(1.0));
        const auto [first, second] = lanesOf(normalised);
        cmnd[tau] = static_cast<float>(first);
        cmnd[tau + 1] = static_cast<float>(second);
    }
    // Takes the one lag left over when lastLag is odd: with 5, the pairs are 1-2 and 3-4.
    for (; tau <= lastLag; ++tau)
        cmnd[tau] = runningSums[tau] > 0.0 ? static_cast<float>(tau * diff[tau] / runningSums[tau]) : 1.0f;
}

/// The deepest dip within 4 % of `lag`.
int YinDetector::localMinimumNear(float lag, int lo, int hi) const noexcept {
    // Staying one inside the range on both sides lets each candidate be compared with its
    // neighbours. A lag of 55 gives 52 to 58; a lag far outside the range leaves nothing to try,
    // and the result is noLag.
    const int first = std::max(lo + 1, static_cast<int>(std::floor(0.96f * lag)));
    const int last = std::min(hi - 1, static_cast<int>(std::ceil(1.04f * lag)));

    int deepest = noLag;
    for (int k = first; k <= last; ++k) {
        const bool isDip = cmnd[k] <= cmnd[k - 1] && cmnd[k] <= cmnd[k + 1];
        if (isDip && (deepest == noLag || cmnd[k] < cmnd[deepest])) deepest = k;
    }
    return deepest;
}

/// The bottom of the first dip under the threshold, or else the lowest point of all.
int YinDetector::firstDip(const Query& query) const noexcept {
    for (int tau = query.lo; tau <= query.hi; ++tau) {
        if (cmnd[tau] < query.threshold) {
            while (tau < query.hi && cmnd[tau + 1] < cmnd[tau]) ++tau;
            return tau;
        }
    }
    return indexOfLowest(query.lo, query.hi, [this](int tau) { return cmnd[tau]; });
}

/// A rough voice can repeat better after two or three periods than after one.
int YinDetector::subMultipleOf(int tau, const Query& query) const noexcept {
    // firstDip passed over the shorter lags because they were not under the threshold, so the
    // ceiling must rise above it to admit one. With a threshold of 0.15, a lag at 0.12 gives 0.22,
    // while one at 0.04 gives 0.14.
    const float ceiling = std::min({0.45f, cmnd[tau] + 0.1f, query.threshold + 0.12f});
    for (const float divisor : {2.0f, 3.0f}) {
        const float lag = static_cast<float>(tau) / divisor;
        if (lag < static_cast<float>(query.lo)) continue;

        const int dip = localMinimumNear(lag, query.lo, query.hi);
        if (dip != noLag && cmnd[dip] < ceiling) return dip;
    }
    return tau;
}

/// After a leap down, the previous period is kept while it fits nearly as well.
int YinDetector::shortenedToPrevious(int tau, const Query& query) const noexcept {
    // Without the test for 0, every lag would count as a leap when there is no previous period.
    // After a period of 100, lags above 170 do.
    const bool leapt = query.previousPeriod > 0.0f && static_cast<float>(tau) > leapRatio * query.previousPeriod;
    if (!leapt) return tau;

    const int dip = localMinimumNear(query.previousPeriod, query.lo, query.hi);
    return dip != noLag && cmnd[dip] < cmnd[tau] + 0.2f && diff[dip] < 2.0 * diff[tau] ? dip : tau;
}

/// A strong second harmonic makes a dip at half the period. The whole period must fit much better to be taken,
/// unless it is where the voice has just been.
int YinDetector::doubledIfBetter(int tau, const Query& query) const noexcept {
    if (2 * tau + 2 > query.hi) return tau;

    constexpr float cleanAperiodicity = 0.04f;
    const auto doubled = static_cast<float>(2 * tau);
    // Within 0.2 octaves, a factor of about 1.15 either way. An expected double needs a difference
    // below 70 % of the present one, any other below 35 %.
    const bool expected = query.previousPeriod > 0.0f && std::abs(std::log2(query.previousPeriod / doubled)) < 0.2f;
    if (!expected && cmnd[tau] <= cleanAperiodicity) return tau;

    const double differenceShare = expected ? 0.7 : 0.35;
    const float ceiling = query.threshold + (expected ? 0.2f : 0.1f);
    const int dip = localMinimumNear(doubled, query.lo, query.hi);
    return dip != noLag && diff[dip] < differenceShare * diff[tau] && cmnd[dip] < ceiling ? dip : tau;
}

/// After a leap up, the previous period is kept when it fits clearly better.
int YinDetector::lengthenedToPrevious(int tau, const Query& query) const noexcept {
    // A previous period of 0 needs no test here, since no lag lies below 0.
    const bool leapt = static_cast<float>(tau) < query.previousPeriod / leapRatio;
    if (!leapt) return tau;

    const int dip = localMinimumNear(query.previousPeriod, query.lo, query.hi);
    return dip != noLag && diff[dip] < 0.7 * diff[tau] && cmnd[dip] < query.threshold + 0.2f ? dip : tau;
}

// The extra room lets the last group of lags load past the samples in use without leaving the
// buffer.
void FullRateRefiner::prepare(int longestLength) { newestFirst.assign(longestLength + lagsAtOnce, 0.0); }

float FullRateRefiner::refine(const float* x, int length, int n, float lag, int radius) noexcept {
    const int centre = roundToInt(lag);
    const int reach = std::min(radius, widestRadius);
    const int lo = std::max(shortestLag, centre - reach);
    // The neighbour above hi is also summed, and its oldest sample must still lie in the input.
    // With length 1000 and n 400, hi is at most 598, and the sums for lag 599 reach back 999
    // samples.
    const int hi = std::min(length - n - 2, centre + reach);
    if (hi <= lo || length + lagsAtOnce > std::ssize(newestFirst)) return lag;

    const int first = lo - 1, last = hi + 1;
    std::reverse_copy(x + length - (n + last), x + length, newestFirst.begin());
    const Sums sums = squaredDifferences(n, first, last);
    const auto differenceAt = [&sums, first](int k) { return sums[k - first]; };
    const int best = indexOfLowest(lo, hi, differenceAt);
    const double offset = parabolicDipOffset(differenceAt(best - 1), differenceAt(best), differenceAt(best + 1));
    return static_cast<float>(best + offset);
}

/// Each lag keeps its own sum, in order, and several lags go side by side.
auto FullRateRefiner::squaredDifferences(int n, int first, int last) const noexcept -> Sums {
    Sums sums{};
    // A radius of 4 makes 11 lags with the two neighbours, one group; a radius of 12 makes 27,
    // three groups. Sums beyond last may include leftover samples, but refine does not read them.
    for (int start = first; start <= last; start += lagsAtOnce) {
        std::array<Double2, lagsAtOnce / 2> partial{};
        for (int j = 0; j < n; ++j) {
            const Double2 here(newestFirst[j]);
            const double* earlier = newestFirst.data() + j + start;
            for (std::size_t pair = 0; pair < partial.size(); ++pair) {
                const Double2 difference = here - Double2::load_unaligned(earlier + 2 * pair);
                partial[pair] += difference * difference;
            }
        }
        for (std::size_t pair = 0; pair < partial.size(); ++pair)
            partial[pair].store_unaligned(sums.data() + (start - first) + 2 * pair);
    }
    return sums;
}

} // namespace tarnovela::dsp
