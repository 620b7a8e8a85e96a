#include "DSP/Gate/GateEngine.h"

namespace tarnovela::dsp {

int GateEngine::lookaheadSamples(float ms, double sampleRate) noexcept {
    return ms > 0.0f ? roundToInt(msToSamples(std::min(ms, longestLookaheadMs), usableSampleRate(sampleRate))) : 0;
}

GateSettings GateEngine::sanitise(GateSettings requested) noexcept {
    return {.on = requested.on,
            .thresholdDb = std::clamp(requested.thresholdDb, -80.0f, 0.0f),
            .rangeDb = std::clamp(requested.rangeDb, 0.0f, 60.0f),
            .attackMs = std::clamp(requested.attackMs, 0.1f, 50.0f),
            .holdMs = std::clamp(requested.holdMs, 0.0f, 250.0f),
            .releaseMs = std::clamp(requested.releaseMs, 5.0f, 500.0f),
            .hysteresisDb = std::clamp(requested.hysteresisDb, 0.0f, 12.0f),
            .sidechainHpHz = std::clamp(requested.sidechainHpHz, 20.0f, 2000.0f),
            .sidechainLpHz = std::clamp(requested.sidechainLpHz, 1000.0f, 20000.0f),
            .lookaheadMs = std::clamp(requested.lookaheadMs, 0.0f, longestLookaheadMs)};
}

void GateEngine::prepare(double rate, int /*maxBlockSize*/, int numChannels) {
    sampleRate = usableSampleRate(rate);
    channelCount = usableChannelCount(numChannels);
    applied = sanitise(settings);

    const int longest = lookaheadSamples(longestLookaheadMs, sampleRate);
    const int lookahead = lookaheadSamples(applied.lookaheadMs, sampleRate);
    delay.prepare(sampleRate, longest, lookahead);
    gain.prepare(longest);
    gain.setLookahead(lookahead);
    latencySamples.store(lookahead);

    detector.prepare(sampleRate);
    prepareGlides(sampleRate, onRamp, rangeDb);
    inputMeter.prepare(sampleRate);
    outputMeter.prepare(sampleRate);
    prepared = true;
    reset();
}

void GateEngine::reset() noexcept {
    delay.reset();
    detector.jumpTo(applied);
    onRamp.setCurrentAndTargetValue(oneIf(applied.on));
    rangeDb.setCurrentAndTargetValue(applied.rangeDb);
    isActive = applied.on;
    resetState();
    minGainDb.reset();
    maxDetectorDb.reset();
}

void GateEngine::resetState() noexcept {
    detector.clear();
    latch.configure(applied, sampleRate);
    latch.reopen();
    gain.reset();
    gateOpen.store(true);
}

void GateEngine::process(juce::AudioBuffer<float>& buffer) noexcept {
    const Block block{buffer, channelCount};
    if (!prepared || block.isEmpty()) return;

    inputMeter.update(buffer, block.numChannels);
    applySettings();
    isActive = applied.on || onRamp.isSmoothing() || delay.isFading();
    if (isActive)
        gate(block);
    else
        onlyDelay(block);
    outputMeter.update(buffer, block.numChannels);
}

void GateEngine::applySettings() noexcept {
    applied = sanitise(settings);
    if (applied.on && !isActive) {
        resetState();
        onRamp.setCurrentAndTargetValue(0.0f);
    }
    onRamp.setTargetValue(oneIf(applied.on));
    rangeDb.setTargetValue(applied.rangeDb);
    detector.glideTo(applied);
    setLookahead(lookaheadSamples(applied.lookaheadMs, sampleRate));
}

void GateEngine::setLookahead(int samples) noexcept {
    if (samples == latencySamples.load()) return;
    delay.fadeTo(samples);
    gain.setLookahead(samples);
    latencySamples.store(samples);
}

void GateEngine::onlyDelay(const Block& block) noexcept {
    for (int i = 0; i < block.numSamples; ++i) delay.process(block, i, 1.0f);
    minGainDb.reset();
    gateOpen.store(true);
}

void GateEngine::gate(const Block& block) noexcept {
    detector.advanceFilters(block.numSamples);
    latch.configure(applied, sampleRate);
    gain.configure(applied, sampleRate);

    float lowestGainDb = 0.0f;
    float highestEnvelope = 0.0f;
    bool sawNonFinite = false;
    block.inChunks(GateDetector::maxRun, [&](const Block& run) {
        GateDetector::Envelopes envelopes;
        detector.measure(run, envelopes);
        for (int i = 0; i < run.numSamples; ++i) {
            const float envelope = envelopes[i].value_or(0.0f);
            const float closedDb = -rangeDb.getNextValue();
            latch.follow(envelope);
            gain.follow(latch.isOpen() ? 0.0f : closedDb);
            delay.process(run, i, crossfade(1.0f, gain.linear(), onRamp.getNextValue()));

            sawNonFinite |= !envelopes[i];
            lowestGainDb = std::min(lowestGainDb, gain.decibels());
            highestEnvelope = std::max(highestEnvelope, envelope);
        }
    });

    if (sawNonFinite) {
        gain.reset();
        latch.reopen();
    }
    gateOpen.store(latch.isOpen());
    minGainDb.offer(lowestGainDb);
    maxDetectorDb.offer(toDb(highestEnvelope));
}

} // namespace tarnovela::dsp
