/*
 * Splits off the frequency band between two gliding edges. A tone is turned into two target
 * frequencies; the edges move towards them one step per sample, and the two low-passes are retuned
 * from them on the ticks of a clock. prepare has to come first, since it sets the sample rate that
 * the other steps work with.
 */
#include "DSP/Drive/DriveBand.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace tarnovela::dsp {
namespace {

constexpr double edgeGlideSeconds = 0.03;

/// From 80 Hz up to 1 kHz.
float lowerEdgeOf(float tone) noexcept { return 80.0f * std::pow(12.5f, std::max(tone, 0.0f)); }

/// From 20 kHz down to 2.5 kHz.
float upperEdgeOf(float tone, double sampleRate) noexcept {
    // The cap keeps the edge under half the sample rate, where the tangent in setCutoff would blow
    // up: at 44.1 kHz a neutral tone gives 19845 Hz, not 20000.
    return std::min(20000.0f * std::pow(0.125f, std::max(-tone, 0.0f)), static_cast<float>(0.45 * sampleRate));
}

} // namespace

void DcBlocker::prepare(double sampleRate, float frequencyHz) {
    const auto design = juce::dsp::IIR::Coefficients<float>::makeFirstOrderHighPass(sampleRate, frequencyHz);
    const float* const c = design->getRawCoefficients();
    b0 = c[0];
    b1 = c[1];
    a1 = c[2];
}

void TptLowPass::setCutoff(float frequencyHz, double sampleRate) noexcept {
    const auto g = static_cast<float>(std::tan(pi * static_cast<double>(frequencyHz) / sampleRate));
    gain = g / (1.0f + g);
}

void DriveBand::prepare(double rate) {
    sampleRate = rate;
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
    // The ramps move on every sample, but the costly tangents are worked out only on a tick.
    if (tuningClock.tick()) {
        highPass.setCutoff(lowerHz, sampleRate);
        lowPass.setCutoff(upperHz, sampleRate);
    }
}

} // namespace tarnovela::dsp
