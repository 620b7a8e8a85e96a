/*
 * Finds the smooth envelope of a power spectrum, and its pitch, by way of the cepstrum. `analyse`
 * takes a floored logarithm, transforms it, looks for the period in that first cepstrum and sets
 * the lifter from it. Weighting the cepstrum with the lifter and transforming back gives an
 * envelope, which later passes refine. `work` holds first a spectrum and then its cepstrum, so the
 * steps can't change places. The lifter's cutoff glides from frame to frame until `reset` forgets
 * it.
 */
#include "DSP/Formant/CepstralEnvelope.h"

#include "DSP/Lanes.h"
#include "DSP/PeakFit.h"

namespace tarnovela::dsp {
namespace {

constexpr int iterations = 6;

constexpr float powerFloorBelowPeak = 1e-12f;
constexpr float lowestPower = 1e-30f;

// The two bounds admit pitches from 800 Hz down to about 67 Hz.
constexpr double shortestPeriodSeconds = 0.00125;
constexpr double longestPeriodSeconds = 0.015;
constexpr float lowestPitchPeak = 0.1f;
constexpr double pitchPeakOverRms = 4.0;
constexpr float halfPeriodPeakShare = 0.3f;

// The lifter stays well short of the period, or the envelope would follow the single harmonics.
constexpr double lifterPeriods = 0.4;
constexpr double unvoicedLifterSeconds = 0.0012;
constexpr double shortestLifterSeconds = 0.0006;
constexpr double longestLifterSeconds = 0.0025;
constexpr double longestLifterFrames = 0.45;
constexpr double lifterGlidePerFrame = 0.35;

double rmsOf(std::span<const float> values) noexcept {
    double sum = 0.0;
    for (const float value : values) sum += static_cast<double>(value) * value;
    return std::sqrt(sum / static_cast<double>(values.size()));
}

/// 1 below `cutoff` and 0 above it, with a soft edge that keeps the envelope from rippling.
void fillLifter(std::span<float> lifter, double cutoff) noexcept {
    // A cutoff of 40 gives a half width of 10: the weight is 1 up to 30, 0.5 at 40 and 0 from 50
    // on.
    const double halfWidth = std::max(2.0, 0.25 * cutoff);
    const double start = cutoff - halfWidth, end = cutoff + halfWidth;
    const auto length = static_cast<int>(lifter.size());
    const int firstBent = std::clamp(static_cast<int>(std::floor(start)) + 1, 0, length);
    const int firstZero = std::clamp(static_cast<int>(std::ceil(end)), firstBent, length);

    std::fill_n(lifter.begin(), firstBent, 1.0f);
    for (int n = firstBent; n < firstZero; ++n)
        lifter[n] = static_cast<float>(0.5 + 0.5 * std::cos(pi * (n - start) / (end - start)));
    std::fill(lifter.begin() + firstZero, lifter.end(), 0.0f);
}

/// The larger of the two at each bin.
void raiseTo(std::span<const float> values, std::span<const float> floor, std::span<float> raised) noexcept {
    const auto whole = raised.size() / floatLanes * floatLanes;
    for (std::size_t k = 0; k < whole; k += floatLanes) {
        const Float4 value = load4(&values[k]), lowest = load4(&floor[k]);
        store4(&raised[k], xsimd::select(value < lowest, lowest, value));
    }
    // A frame of 1024 has 513 bins, so one is left over after the groups of four and must follow
    // the same rule here.
    for (std::size_t k = whole; k < raised.size(); ++k) raised[k] = std::max(values[k], floor[k]);
}

} // namespace

void CepstralEnvelope::prepare(int frameSize, double rate) {
    size = frameSize;
    sampleRate = usableSampleRate(rate);
    fft.prepare(size);
    work.assign(bins(), 0.0f);
    for (auto* values : {&logSpectrum, &lifter}) values->assign(bins(), 0.0f);
    reset();
}

void CepstralEnvelope::reset() noexcept {
    lifterQuefrency.reset();
    f0Hz = 0.0f;
}

void CepstralEnvelope::analyse(const float* power, float* envelope) noexcept {
    takeLogarithm({power, logSpectrum.size()});
    // `logSpectrum` itself stays untouched, because each later pass compares the envelope with the
    // original values.
    std::copy(logSpectrum.begin(), logSpectrum.end(), work.begin());
    computeCepstrum();

    // The period must be read now: the later passes overwrite `work` with the cepstrum of a filled
    // spectrum.
    const double period = findF0();
    f0Hz = period > 0.0 ? static_cast<float>(sampleRate / period) : 0.0f;
    updateLifter(period);

    const std::span result{envelope, logSpectrum.size()};
    smoothInto(result);

    // Filling the valleys again and again lifts the curve from the mean of the spectrum to its harmonic peaks.
    for (int pass = 1; pass < iterations; ++pass) {
        // Where the envelope lies above the spectrum it replaces it, and where a harmonic stands
        // out the harmonic stays, so the next mean comes out higher.
        raiseTo(logSpectrum, result, work);
        computeCepstrum();
        smoothInto(result);
    }
}

void CepstralEnvelope::takeLogarithm(std::span<const float> power) noexcept {
    const int whole = bins() / floatLanes * floatLanes;
    // The first load needs at least four bins.
    Float4 peaks = load4(&power[0]);
    for (int k = floatLanes; k < whole; k += floatLanes) peaks = xsimd::max(peaks, load4(&power[k]));
    const auto lanes = lanesOf(peaks);
    float peak = *std::max_element(lanes.begin(), lanes.end());
    for (int k = whole; k < bins(); ++k) peak = std::max(peak, power[k]);

    // The floor lies 120 dB below the peak, so nearly empty bins can't drag the curve down without
    // end. The absolute floor keeps the logarithm finite when the whole spectrum is 0.
    const float floor = std::max(peak * powerFloorBelowPeak, lowestPower);
    for (int k = 0; k < whole; k += floatLanes)
        store4(&logSpectrum[k], xsimd::log(xsimd::max(load4(&power[k]), Float4(floor))));
    for (int k = whole; k < bins(); ++k) logSpectrum[k] = std::log(std::max(power[k], floor));
}

/// A real spectrum is even, and so is its cepstrum.
void CepstralEnvelope::computeCepstrum() noexcept { fft.transform(work.data(), 1.0f / static_cast<float>(size)); }

/// The period in samples, from the peak that evenly spaced harmonics leave in the cepstrum; 0 when there is none.
double CepstralEnvelope::findF0() const noexcept {
    const int lo = std::max(2, static_cast<int>(std::ceil(shortestPeriodSeconds * sampleRate)));
    // At 48 kHz and a frame of 1024 the frame sets the limit: 509 samples instead of 720, so
    // nothing below about 94 Hz is found. It also keeps the neighbour at `best + 1` inside `work`.
    const int hi = std::min(size / 2 - 3, static_cast<int>(std::floor(longestPeriodSeconds * sampleRate)));
    if (hi <= lo + 2) return 0.0;

    const auto cepstrum = [this](int quefrency) { return work[quefrency]; };
    int best = indexOfHighest(lo, hi, cepstrum);
    // The peak counts in its own rms, so among n values it can reach at most sqrt(n) times the
    // rms; a very short range never passes this test.
    const double rms = rmsOf(std::span{work}.subspan(lo, hi - lo + 1));
    const bool standsOut = work[best] > lowestPitchPeak && work[best] > pitchPeakOverRms * rms;
    if (!standsOut) return 0.0;

    // The peak repeats at multiples of the period, and a repeat can be the highest.
    for (int halving = 0; halving < 2 && best / 2 >= lo; ++halving) {
        // A peak at 400 is checked against 198 to 202, and if that holds, the new one against its
        // own half near 100. Two samples of slack absorb the rounding of the period.
        const int candidate = indexOfHighest(std::max(lo, best / 2 - 2), std::min(hi, best / 2 + 2), cepstrum);
        if (work[candidate] <= halfPeriodPeakShare * work[best]) break;
        best = candidate;
    }
    return best + parabolicPeakOffset<double>(work[best - 1], work[best], work[best + 1]);
}

void CepstralEnvelope::updateLifter(double periodSamples) noexcept {
    const double wanted = periodSamples > 0.0 ? lifterPeriods * periodSamples : unvoicedLifterSeconds * sampleRate;
    // At 48 kHz and a frame of 1024 the cap is 120 samples. A period of 200 wants 80 and gets it,
    // a period of 480 wants 192 and is capped, and a period of 60 wants 24 and is raised to 28.8.
    const double longest = std::min(longestLifterFrames * size, longestLifterSeconds * sampleRate);
    const double target = wanted > longest ? longest : std::max(shortestLifterSeconds * sampleRate, wanted);

    // The first frame after a reset has no earlier cutoff and starts right at its target.
    lifterQuefrency = crossfade(lifterQuefrency.value_or(target), target, lifterGlidePerFrame);
    fillLifter(lifter, *lifterQuefrency);
}

void CepstralEnvelope::smoothInto(std::span<float> envelope) noexcept {
    const int whole = bins() / floatLanes * floatLanes;
    for (int n = 0; n < whole; n += floatLanes) store4(&envelope[n], load4(&work[n]) * load4(&lifter[n]));
    for (int n = whole; n < bins(); ++n) envelope[n] = work[n] * lifter[n];
    // The same even transform leads back to the log spectrum, as `computeCepstrum` has already
    // divided by the size.
    fft.transform(envelope.data());
}

} // namespace tarnovela::dsp
