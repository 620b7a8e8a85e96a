#include "DSP/Gate/GateDetector.h"

#include "DSP/OnePole.h"

#include <limits>

namespace tarnovela::dsp {
namespace {

/// About one period of the lowest voice, so that the envelope does not ripple with the waveform.
constexpr double windowSeconds = 0.012;
constexpr double releaseSeconds = 0.002;
constexpr float silentEnvelope = 1e-20f;

/// A `SimpleSvf` with both channels in the lanes of a vector, and its rounding channel by channel.
struct StereoBand {
    struct Outputs {
        Double2 low, high;
    };

    explicit StereoBand(const SimpleSvf& filter) noexcept : integrators{filter.integrators}, k(filter.k) {}

    void reset() noexcept { integrators.state1 = integrators.state2 = 0.0; }
    void storeStates(SimpleSvf& filter) const noexcept { integrators.storeStates(filter.integrators); }

    Outputs tick(Double2 x) noexcept {
        const auto [band, low] = integrators.step(x);
        return {low, x - k * band - low};
    }

    StereoIntegrators integrators;
    Double2 k;
};

Double2 frameOf(const Block& run, int index) noexcept {
    const auto [left, right] = run.frame(index);
    return {left, right};
}

/// The higher of the channels' samples, or NaN if either is not finite. A mono run filters its one channel twice, and
/// reads the first lane.
float peakOf(Double2 band, int numChannels) noexcept {
    const auto [first, second] = lanesOf(band);
    const auto firstPeak = static_cast<float>(std::abs(first));
    const auto secondPeak = numChannels > 1 ? static_cast<float>(std::abs(second)) : firstPeak;
    return std::isfinite(firstPeak) && std::isfinite(secondPeak) ? std::max(firstPeak, secondPeak)
                                                                 : std::numeric_limits<float>::quiet_NaN();
}

/// The low-pass takes each frame one step after the high-pass, so that the two filters work side by side. True if
/// every peak was finite; else the filters have gone on where they should have started afresh.
bool bandPeaksSkewed(const Block& run, StereoBand& high, StereoBand& low, GateDetector::Run& peaks) noexcept {
    const int last = run.numSamples - 1;
    Double2 highPassed = roundedToFloat(high.tick(frameOf(run, 0)).high);
    bool allFinite = true;
    for (int i = 0; i < last; ++i) {
        const Double2 band = roundedToFloat(low.tick(highPassed).low);
        highPassed = roundedToFloat(high.tick(frameOf(run, i + 1)).high);
        peaks[i] = peakOf(band, run.numChannels);
        allFinite &= !std::isnan(peaks[i]);
    }
    peaks[last] = peakOf(roundedToFloat(low.tick(highPassed).low), run.numChannels);
    return allFinite && !std::isnan(peaks[last]);
}

} // namespace

void GateDetector::SidechainFilter::prepare(double sampleRate) noexcept {
    svf.sampleRate = sampleRate;
    frequency.reset(sampleRate, glideSeconds);
}

void GateDetector::SidechainFilter::jumpTo(float frequencyHz) noexcept {
    frequency.setCurrentAndTargetValue(frequencyHz);
    svf.setFrequencyQ(frequencyHz, butterworthQ);
}

void GateDetector::SidechainFilter::advance(int samples) noexcept {
    if (frequency.isSmoothing() || svf.frequency != frequency.getCurrentValue())
        svf.setFrequencyQ(frequency.skip(samples), butterworthQ);
}

void GateDetector::prepare(double sampleRate) {
    recentPeak.prepare(roundToInt(windowSeconds * sampleRate));
    highPass.prepare(sampleRate);
    lowPass.prepare(sampleRate);
    releaseCoefficient = decayCoefficient(releaseSeconds, sampleRate);
}

void GateDetector::clear() noexcept {
    highPass.svf.reset();
    lowPass.svf.reset();
    forget();
}

void GateDetector::forget() noexcept {
    recentPeak.clear();
    envelope = 0.0f;
}

void GateDetector::jumpTo(const GateSettings& settings) noexcept {
    highPass.jumpTo(settings.sidechainHpHz);
    lowPass.jumpTo(settings.sidechainLpHz);
}

void GateDetector::glideTo(const GateSettings& settings) noexcept {
    highPass.frequency.setTargetValue(settings.sidechainHpHz);
    lowPass.frequency.setTargetValue(settings.sidechainLpHz);
}

void GateDetector::advanceFilters(int samples) noexcept {
    highPass.advance(samples);
    lowPass.advance(samples);
}

bool GateDetector::measure(const Block& run, Run& envelopes) noexcept {
    Run peaks;
    if (!bandPeaks(run, peaks)) {
        follow(peaks.data(), envelopes.data(), run.numSamples);
        return false;
    }
    // The filters have started afresh already; the rest starts afresh too, one sample at a time.
    for (int i = 0; i < run.numSamples; ++i) {
        if (std::isnan(peaks[i])) {
            forget();
            envelopes[i] = 0.0f;
        } else {
            follow(&peaks[i], &envelopes[i], 1);
        }
    }
    return true;
}

bool GateDetector::bandPeaks(const Block& run, Run& peaks) noexcept {
    StereoBand high{highPass.svf}, low{lowPass.svf};
    if (bandPeaksSkewed(run, high, low, peaks)) {
        high.storeStates(highPass.svf);
        low.storeStates(lowPass.svf);
        return false;
    }

    // Once more from the start of the run, now one sample after the other, so that the filters start afresh exactly
    // after the sample that was not finite.
    high = StereoBand{highPass.svf};
    low = StereoBand{lowPass.svf};
    for (int i = 0; i < run.numSamples; ++i) {
        const Double2 highPassed = roundedToFloat(high.tick(frameOf(run, i)).high);
        peaks[i] = peakOf(roundedToFloat(low.tick(highPassed).low), run.numChannels);
        if (std::isnan(peaks[i])) {
            high.reset();
            low.reset();
        }
    }
    high.storeStates(highPass.svf);
    low.storeStates(lowPass.svf);
    return true;
}

void GateDetector::follow(const float* peaks, float* envelopes, int count) noexcept {
    recentPeak.push(peaks, envelopes, count);
    // Copies in registers, which a store into the run could not be taken to change.
    const float release = releaseCoefficient;
    float following = envelope;
    for (int i = 0; i < count; ++i) {
        const float held = envelopes[i];
        following = held >= following ? held : held + (following - held) * release;
        if (following < silentEnvelope) following = 0.0f;
        envelopes[i] = following;
    }
    envelope = following;
}

} // namespace tarnovela::dsp
