#include "DSP/Limiter/LimiterEngine.h"

#include <utility>

namespace tarnovela::dsp {
namespace {

constexpr double lookaheadSeconds = 0.0015;

int lookaheadSamples(double sampleRate) noexcept { return std::max(1, roundToInt(lookaheadSeconds * sampleRate)); }

/// A NaN, or a sample 120 dB above full scale, is a fault upstream and not a peak to duck for.
float screened(float sample) noexcept { return std::abs(sample) <= 1e6f ? sample : 0.0f; }

/// The clip catches what little the smoothing lets through, and the dry signal's peaks during a fade.
float clippedMix(float dry, float limited, float on, float ceiling) noexcept {
    const float clipped = std::clamp(limited, -ceiling, ceiling);
    return on < 1.0f ? std::clamp(crossfade(dry, clipped, on), -ceiling, ceiling) : clipped;
}

} // namespace

int LimiterEngine::latencyFor(double sampleRate) noexcept {
    return lookaheadSamples(sampleRate) + TruePeakMeter::delaySamples(TruePeakMeter::modeFor(sampleRate));
}

LimiterSettings LimiterEngine::sanitise(const LimiterSettings& requested) noexcept {
    constexpr LimiterSettings defaults;
    return {.on = requested.on,
            .ceilingDb = clampedOr(requested.ceilingDb, -30.0f, 0.0f, defaults.ceilingDb),
            .inputDb = clampedOr(requested.inputDb, 0.0f, 12.0f, defaults.inputDb),
            .releaseMs = clampedOr(requested.releaseMs, 10.0f, 500.0f, defaults.releaseMs)};
}

LimiterEngine::LimiterEngine() {
    prepare(defaultSampleRate, 0, maxChannels);
    prepared = false;
}

void LimiterEngine::prepare(double rate, int /*maxBlockSize*/, int numChannels) {
    sampleRate = usableSampleRate(rate);
    channelCount = usableChannelCount(numChannels);
    const int latency = latencyFor(sampleRate);
    latencySamples.store(latency);

    peaks.prepare(sampleRate);
    attack.prepare(sampleRate, lookaheadSamples(sampleRate));
    for (auto& line : dryDelays) line.prepare(latency + 1);
    inputGainDelay.prepare(latency + 1);
    prepareGlides(sampleRate, ceilingGain, inputGain, onRamp);

    outputTruePeaks.mode = TruePeakMeter::modeFor(sampleRate);
    inputMeter.prepare(sampleRate);
    outputMeter.prepare(sampleRate);
    history.prepare(sampleRate);
    applied = sanitise(settings);
    prepared = true;
    reset();
}

void LimiterEngine::reset() noexcept {
    peaks.reset();
    attack.reset();
    release.reset();
    for (auto& line : dryDelays) line.clear();
    inputGainDelay.clear();
    ceilingGain.setCurrentAndTargetValue(dbToGain(applied.ceilingDb));
    inputGain.setCurrentAndTargetValue(dbToGain(applied.inputDb));
    onRamp.setCurrentAndTargetValue(oneIf(applied.on));

    outputTruePeaks.reset();
    history.reset();
    minGain.reset();
    samplePeak.reset();
    truePeak.reset();
}

void LimiterEngine::process(juce::AudioBuffer<float>& buffer) noexcept {
    const Block block{buffer, channelCount};
    if (!prepared || block.isEmpty()) return;

    inputMeter.update(buffer, block.numChannels);
    applySettings();

    LimiterFrame extremes;
    for (int i = 0; i < block.numSamples; ++i) extremes.include(limitFrame(block, i));
    minGain.offer(extremes.minGain);
    samplePeak.offer(extremes.outputPeak);
    measureTruePeak(block);
    outputMeter.update(buffer, block.numChannels);
}

void LimiterEngine::applySettings() noexcept {
    applied = sanitise(settings);
    release.setReleaseMs(applied.releaseMs, sampleRate);
    ceilingGain.setTargetValue(dbToGain(applied.ceilingDb));
    inputGain.setTargetValue(dbToGain(applied.inputDb));
    onRamp.setTargetValue(oneIf(applied.on));
}

LimiterFrame LimiterEngine::limitFrame(const Block& block, int index) noexcept {
    const float boost = inputGain.getNextValue();
    const float ceiling = ceilingGain.getNextValue();
    const float on = onRamp.getNextValue();
    const bool active = applied.on || on > 0.0f;
    const int latency = latencySamples.load();

    const auto [left, right] = block.frame(index);
    const Frame input{screened(left), screened(right)};
    const float inputPeak = peaks.next({boost * input[0], boost * input[1]}, block.numChannels);
    const float gain = release.next(attack.next(inputPeak, ceiling));
    const float delayedBoost = inputGainDelay.delayed(boost, latency);

    float outputPeak = 0.0f;
    for (int channel = 0; channel < block.numChannels; ++channel) {
        const float dry = dryDelays[channel].delayed(input[channel], latency);
        const float output = active ? clippedMix(dry, delayedBoost * dry * gain, on, ceiling) : dry;
        block.at(channel, index) = output;
        outputPeak = std::max(outputPeak, std::abs(output));
    }
    history.addSample({inputPeak, outputPeak, active ? gain : 1.0f});
    return {inputPeak, outputPeak, gain};
}

void LimiterEngine::measureTruePeak(const Block& block) noexcept {
    const bool isOpen = editorOpen.load();
    const bool wasOpen = std::exchange(editorWasOpen, isOpen);
    if (!isOpen) return;
    if (!wasOpen) outputTruePeaks.reset();

    float peak = 0.0f;
    for (int i = 0; i < block.numSamples; ++i) {
        for (int channel = 0; channel < block.numChannels; ++channel)
            peak = std::max(peak, outputTruePeaks.measure(block.at(channel, i), channel));
        outputTruePeaks.advance();
    }
    truePeak.offer(peak);
}

} // namespace tarnovela::dsp
