#include "DSP/Drive/DriveBand.h"

#include <algorithm>
#include <cmath>

namespace tarnovela::dsp {
namespace {

constexpr double edgeGlideSeconds = 0.03;

/// From 80 Hz up to 1 kHz.
float lowerEdgeOf(float tone) noexcept { return 80.0f * std::pow(12.5f, std::max(tone, 0.0f)); }

/// From 20 kHz down to 2.5 kHz.
float upperEdgeOf(float tone, double sampleRate) noexcept {
    return std::min(20000.0f * std::pow(0.125f, std::max(-tone, 0.0f)), static_cast<float>(0.45 * sampleRate));
}

} // namespace

void DriveBand::prepare(double rate, int numChannels) {
    sampleRate = rate;
    highPass.setType(juce::dsp::FirstOrderTPTFilterType::highpass);
    lowPass.setType(juce::dsp::FirstOrderTPTFilterType::lowpass);
    for (auto* filter : {&highPass, &lowPass}) filter->prepare({rate, 1, static_cast<juce::uint32>(numChannels)});
    for (auto* edge : {&lowerEdgeHz, &upperEdgeHz}) edge->reset(rate, edgeGlideSeconds);
}

void DriveBand::reset(float tone) noexcept {
    highPass.reset();
    lowPass.reset();
    lowerEdgeHz.setCurrentAndTargetValue(lowerEdgeOf(tone));
    upperEdgeHz.setCurrentAndTargetValue(upperEdgeOf(tone, sampleRate));
    tuningClock.reset();
}

void DriveBand::glideTo(float tone) noexcept {
    lowerEdgeHz.setTargetValue(lowerEdgeOf(tone));
    upperEdgeHz.setTargetValue(upperEdgeOf(tone, sampleRate));
}

void DriveBand::advance() noexcept {
    const float lowerHz = lowerEdgeHz.getNextValue();
    const float upperHz = upperEdgeHz.getNextValue();
    if (tuningClock.tick()) {
        highPass.setCutoffFrequency(lowerHz);
        lowPass.setCutoffFrequency(upperHz);
    }
}

} // namespace tarnovela::dsp
