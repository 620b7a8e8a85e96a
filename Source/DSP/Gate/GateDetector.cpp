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
    const int windowSamples = roundToInt(windowSeconds * sampleRate);
    recentPeak.prepare(windowSamples + 1);
    recentPeak.setWindow(windowSamples);
    highPass.prepare(sampleRate);
    lowPass.prepare(sampleRate);
    releaseCoefficient = decayCoefficient(releaseSeconds, sampleRate);
}

void GateDetector::clear() noexcept {
    highPass.svf.reset();
    lowPass.svf.reset();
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

void GateDetector::measure(const Block& run, Envelopes& envelopes) noexcept {
    std::array<float, maxRun> peaks;
    bandPeaks(run, peaks);
    for (int i = 0; i < run.numSamples; ++i) envelopes[i] = follow(peaks[i]);
}

void GateDetector::bandPeaks(const Block& run, std::array<float, maxRun>& peaks) noexcept {
    StereoBand high{highPass.svf}, low{lowPass.svf};
    for (int i = 0; i < run.numSamples; ++i) {
        const auto [left, right] = run.frame(i);
        const Double2 highPassed = roundedToFloat(high.tick(Double2{left, right}).high);
        const Double2 band = roundedToFloat(low.tick(highPassed).low);
        // A mono run filters its one channel twice, and reads the first lane.
        const auto [first, second] = lanesOf(band);
        const auto firstPeak = static_cast<float>(std::abs(first));
        const auto secondPeak = run.numChannels > 1 ? static_cast<float>(std::abs(second)) : firstPeak;
        if (std::isfinite(firstPeak) && std::isfinite(secondPeak)) {
            peaks[i] = std::max(firstPeak, secondPeak);
        } else {
            high.reset();
            low.reset();
            peaks[i] = std::numeric_limits<float>::quiet_NaN();
        }
    }
    high.storeStates(highPass.svf);
    low.storeStates(lowPass.svf);
}

std::optional<float> GateDetector::follow(float peak) noexcept {
    // The filters have started afresh already.
    if (std::isnan(peak)) {
        recentPeak.clear();
        envelope = 0.0f;
        return std::nullopt;
    }
    const float held = recentPeak.push(peak);
    envelope = held >= envelope ? held : held + (envelope - held) * releaseCoefficient;
    if (envelope < silentEnvelope) envelope = 0.0f;
    return envelope;
}

} // namespace tarnovela::dsp
