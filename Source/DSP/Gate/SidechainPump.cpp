#include "DSP/Gate/SidechainPump.h"

#include "DSP/Gate/PumpShapes.h"
#include "DSP/OnePole.h"

#include <utility>

namespace tarnovela::dsp {
namespace {

using Settings = SidechainPumpSettings;

constexpr std::array beatsPerCycle{0.5, 1.0, 2.0, 4.0};
constexpr double waitingPosition = -1.0;

/// Most curves jump at the start of the cycle; this is just enough to take the click off.
constexpr double gainSmoothingSeconds = 0.0007;
constexpr float gainSnapDistance = 1e-5f;

Settings sanitise(const Settings& requested) noexcept {
    return {.on = requested.on,
            .depth = clampedOr(requested.depth, 0.0f, 1.0f, 0.0f),
            .rate = std::clamp(requested.rate, 0, static_cast<int>(beatsPerCycle.size()) - 1),
            .trigger = requested.trigger,
            .shape = std::clamp(requested.shape, 0, pumpShapeCount - 1),
            .offset = clampedOr(requested.offset, -0.5f, 0.5f, 0.0f)};
}

void raiseBar(Published<float>& bar, float sample, bool startAfresh) noexcept {
    bar.store(std::max(startAfresh ? 0.0f : bar.load(), finiteOr(std::abs(sample), 0.0f)));
}

} // namespace

void SidechainPump::prepare(double rate) noexcept {
    const double sampleRate = usableSampleRate(rate);
    applied = sanitise(settings);
    clock.prepare(sampleRate);
    notes.clear();
    onsets.prepare(sampleRate);
    shotPhase = shotFinished;

    prepareGlides(sampleRate, depth, listen);
    depth.setCurrentAndTargetValue(applied.on ? applied.depth : 0.0f);
    listen.setCurrentAndTargetValue(0.0f);
    listenEnabled.store(false);
    gain = 1.0f;
    gainCoefficient = followCoefficient(gainSmoothingSeconds, sampleRate);

    lastBar = -1;
    for (Bars* bars : {&barsIn, &barsOut})
        for (auto& bar : *bars) bar.store(0.0f);
    prepared = true;
}

void SidechainPump::process(juce::AudioBuffer<float>& buffer, const juce::AudioPlayHead* playHead,
                            int upstreamLatency) noexcept {
    const Block block{buffer};
    if (!prepared || block.isEmpty()) return;

    applySettings();
    clock.startBlock(playHead, beatsPerCycle[applied.rate]);
    const int latency = std::max(upstreamLatency, 0);
    const bool idle = isIdle();
    if (idle)
        keepTime(block.numSamples, latency);
    else
        pump(block, latency);
    notes.finishBlock(block.numSamples);

    blockActive.store(!idle);
    displayGain.store(gain);
    displayBpm.store(clock.bpm());
}

void SidechainPump::applySettings() noexcept {
    applied = sanitise(settings);
    depth.setTargetValue(applied.on ? applied.depth : 0.0f);
    listen.setTargetValue(oneIf(applied.on && applied.trigger == Settings::audioTrigger && listenEnabled.load()));
}

bool SidechainPump::isIdle() const noexcept { return restsAtZero(depth) && restsAtZero(listen) && gain == 1.0f; }

void SidechainPump::keepTime(int samples, int latency) noexcept {
    clock.advance(samples, samples - latency);
    notes.takeDue(samples - latency);
    shotPhase = shotFinished;
    displayPhase.store(static_cast<float>(clock.phase()));
}

void SidechainPump::pump(const Block& block, int latency) noexcept {
    double position = waitingPosition;
    for (int i = 0; i < block.numSamples; ++i) {
        const float input = block.mono(i);
        clock.advance(1, i - latency);
        position = nextPosition(triggersAt(input, i - latency));
        followCurve(position);
        applyGain(block, i);
        if (position >= 0.0) drawBars(position, input, block.mono(i));
    }
    // Should the song stop now, the cycle runs on from the end of this block.
    clock.advance(0, block.numSamples - latency);
    displayPhase.store(static_cast<float>(position));
}

/// Every note that falls due counts, even when several fall on one sample.
int SidechainPump::triggersAt(float mono, int songOffset) noexcept {
    const int notesDue = notes.takeDue(songOffset);
    if (applied.trigger == Settings::midiTrigger) return notesDue;
    return applied.trigger == Settings::audioTrigger && onsets.isOnset(mono) ? 1 : 0;
}

double SidechainPump::nextPosition(int triggers) noexcept {
    if (applied.trigger == Settings::syncTrigger) return clock.phase();

    if (triggers > 0) {
        shotPhase = 0.0;
        triggerCount.store(triggerCount.load() + triggers);
    }
    return shotPhase < shotFinished ? std::exchange(shotPhase, shotPhase + clock.cyclesPerSample()) : waitingPosition;
}

void SidechainPump::followCurve(double position) noexcept {
    const double level = position >= 0.0 ? pumpShape(applied.shape, frac(position - applied.offset)) : 1.0;
    const float target = 1.0f - (1.0f - static_cast<float>(level)) * depth.getNextValue();
    gain += (target - gain) * gainCoefficient;
    if (std::abs(gain - target) < gainSnapDistance) gain = target;
}

void SidechainPump::applyGain(const Block& block, int index) noexcept {
    const float listenShare = listen.getNextValue();
    for (int channel = 0; channel < block.numChannels; ++channel) {
        float& sample = block.at(channel, index);
        sample *= gain;
        if (listenShare > 0.0f) sample = crossfade(sample, onsets.lastBandSample(), listenShare);
    }
}

void SidechainPump::drawBars(double position, float input, float output) noexcept {
    const int bar = std::min(barCount - 1, static_cast<int>(position * barCount));
    const bool entered = bar != std::exchange(lastBar, bar);
    raiseBar(barsIn[bar], input, entered);
    raiseBar(barsOut[bar], output, entered);
}

} // namespace tarnovela::dsp
