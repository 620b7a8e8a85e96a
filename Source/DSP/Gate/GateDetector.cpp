#include "DSP/Gate/GateDetector.h"

#include "DSP/OnePole.h"

namespace tarnovela::dsp {
namespace {

/// About one period of the lowest voice, so that the envelope does not ripple with the waveform.
constexpr double windowSeconds = 0.012;
constexpr double releaseSeconds = 0.002;
constexpr float silentEnvelope = 1e-20f;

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

std::optional<float> GateDetector::next(const Frame& input, int numChannels) noexcept {
    float peak = 0.0f;
    for (int channel = 0; channel < numChannels; ++channel) {
        const auto high = static_cast<float>(highPass.svf.tick(input[channel], channel).high);
        const auto band = static_cast<float>(lowPass.svf.tick(high, channel).low);
        if (!std::isfinite(band)) {
            clear();
            return std::nullopt;
        }
        peak = std::max(peak, std::abs(band));
    }

    const float held = recentPeak.push(peak);
    envelope = held >= envelope ? held : held + (envelope - held) * releaseCoefficient;
    if (envelope < silentEnvelope) envelope = 0.0f;
    return envelope;
}

} // namespace tarnovela::dsp
