/*
 * Measures the spectrum of the De-Ess stage's input and output in logarithmically spaced bands. A
 * capture copies the newest samples of both sides, then windows and transforms them one after the
 * other in a shared buffer. The bands keep their levels between calls, which is what lets them
 * fall gradually.
 */
#include "Editor/DeEssScope.h"

#include <algorithm>

namespace tarnovela {
namespace {

constexpr double lowestHz = 1000.0;
constexpr double highestHz = 20000.0;
constexpr float fallDbPerTick = 1.2f;

double bandEdgeHz(int edge) {
    return lowestHz * std::pow(highestHz / lowestHz, static_cast<double>(edge) / DeEssScope::bandCount);
}

} // namespace

DeEssScope::DeEssScope() {
    Samples& window = buffers->window;
    for (int i = 0; i < sampleCount; ++i)
        window[i] =
            0.5f - 0.5f * std::cos(juce::MathConstants<float>::twoPi * static_cast<float>(i) / (sampleCount - 1));
    windowScale = static_cast<float>(sineAmplitudePerMagnitude(window));
}

void DeEssScope::capture(const dsp::ScopeTap& tap, double sampleRate) {
    tap.readLatest(buffers->input.data(), buffers->output.data(), sampleCount);
    analyse(buffers->input, sampleRate, inputBands);
    analyse(buffers->output, sampleRate, outputBands);
}

void DeEssScope::analyse(const Samples& samples, double sampleRate, Bands& bandsDb) {
    constexpr bool ignoreNegativeFrequencies = true;
    // The transform overwrites this buffer with magnitudes, so the previous result is cleared
    // before the windowed samples go in.
    buffers->transform.fill(0.0f);
    juce::FloatVectorOperations::multiply(buffers->transform.data(), samples.data(), buffers->window.data(),
                                          sampleCount);
    fft.performFrequencyOnlyForwardTransform(buffers->transform.data(), ignoreNegativeFrequencies);

    for (int band = 0; band < bandCount; ++band)
        bandsDb[band] = std::max(bandsDb[band] - fallDbPerTick, toDb(bandLevel(band, sampleRate / sampleCount)));
}

float DeEssScope::bandLevel(int band, double binHz) const {
    // Bin 0 is left out, and a band narrower than a bin still gets one. At 48 kHz a bin is 23.44
    // Hz wide, so band 0, from 1000 to 1055 Hz, sums bins 42 to 45.
    const int first = std::max(static_cast<int>(std::floor(bandEdgeHz(band) / binHz)), 1);
    const int end =
        std::min(std::max(first + 1, static_cast<int>(std::ceil(bandEdgeHz(band + 1) / binHz))), sampleCount / 2);

    double power = 0.0;
    for (int bin = first; bin < end; ++bin) power += juce::square<double>(buffers->transform[bin]);
    return static_cast<float>(std::sqrt(power)) * windowScale;
}

} // namespace tarnovela
