#include "DSP/Tune/TuneInput.h"

namespace tarnovela::dsp {
namespace {

constexpr double rumbleCutoffHz = 50.0;
constexpr double lowPassCutoffHz = 1000.0;

float poleAt(double frequencyHz, double sampleRate) noexcept {
    return static_cast<float>(std::exp(-twoPi * frequencyHz / sampleRate));
}

} // namespace

void TuneInput::prepare(double sampleRate, int minimumLength) {
    for (SampleRing& ring : inputRings) ring.prepare(minimumLength);
    analysisRing.prepare(minimumLength);
    lowpassRing.prepare(minimumLength);
    rumbleFilter.pole = poleAt(rumbleCutoffHz, sampleRate);
    lowPass.pole = poleAt(lowPassCutoffHz, sampleRate);
}

void TuneInput::reset() noexcept {
    for (SampleRing& ring : inputRings) ring.clear();
    analysisRing.clear();
    lowpassRing.clear();
    rumbleFilter = {.pole = rumbleFilter.pole};
    lowPass = {.pole = lowPass.pole};
    sampleCounter = 0;
}

void TuneInput::push(std::span<const float> samples) noexcept {
    float sum = 0.0f;
    for (std::size_t channel = 0; channel < samples.size(); ++channel) {
        const float x = finiteOr(samples[channel], 0.0f);
        inputRings[channel][sampleCounter] = x;
        sum += x;
    }
    const float mono = rumbleFilter.next(sum / static_cast<float>(samples.size()));
    analysisRing[sampleCounter] = mono;
    lowpassRing[sampleCounter] = lowPass.next(mono);
    ++sampleCounter;
}

void TuneInput::copyLatest(std::span<float> block, int decimation) const noexcept {
    std::int64_t position = sampleCounter - std::ssize(block) * decimation;
    for (float& value : block) {
        float sum = 0.0f;
        for (int i = 0; i < decimation; ++i) sum += analysisRing[position++];
        value = sum / static_cast<float>(decimation);
    }
}

} // namespace tarnovela::dsp
