/*
 * Multiplies the audio by a gain that follows a curve over each cycle. `process` takes the
 * settings and starts the clock, then either only keeps time, when the gain rests at 1, or works
 * through the block in runs of up to 64 samples. In a run, triggers and clock give a position for
 * each sample, the positions give gains, and the gains are applied before the bars are drawn. The
 * ramps, the shot, the gain and the bar in hand carry over from run to run, so runs must be taken
 * in order.
 */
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
// Easing alone only creeps towards its target. The snap lets the gain arrive at exactly 1, which
// `isIdle` tests for.
constexpr float gainSnapDistance = 1e-5f;

// `rate` indexes `beatsPerCycle`, so it must be in range. An unknown `trigger` is let through and
// simply starts no shot.
Settings sanitise(const Settings& requested) noexcept {
    return {.on = requested.on,
            .depth = clampedOr(requested.depth, 0.0f, 1.0f, 0.0f),
            .rate = std::clamp(requested.rate, 0, static_cast<int>(beatsPerCycle.size()) - 1),
            .trigger = requested.trigger,
            .shape = std::clamp(requested.shape, 0, pumpShapeCount - 1),
            .offset = clampedOr(requested.offset, -0.5f, 0.5f, 0.0f)};
}

/// The next values of a ramp for a run, which at rest are all the same.
void nextValues(Ramp& ramp, float* values, int count) noexcept {
    if (ramp.isSmoothing())
        for (int i = 0; i < count; ++i) values[i] = ramp.getNextValue();
    else
        std::fill_n(values, count, ramp.getTargetValue());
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
    // Comes after both branches, as they take notes by offsets from the start of this block.
    notes.finishBlock(block.numSamples);

    blockActive.store(!idle);
    displayGain.store(gain);
    displayBpm.store(clock.bpm());
}

void SidechainPump::applySettings() noexcept {
    applied = sanitise(settings);
    depth.setTargetValue(applied.on ? applied.depth : 0.0f);
    // Only the audio trigger feeds the detector; with the others its last band sample would stand
    // still.
    listen.setTargetValue(oneIf(applied.on && applied.trigger == Settings::audioTrigger && listenEnabled.load()));
}

bool SidechainPump::isIdle() const noexcept { return restsAtZero(depth) && restsAtZero(listen) && gain == 1.0f; }

void SidechainPump::keepTime(int samples, int latency) noexcept {
    clock.advance(samples, samples - latency);
    // Notes that fall due while idle are dropped, or they would all fire at once when the pump
    // wakes.
    notes.takeDue(samples - latency);
    shotPhase = shotFinished;
    displayPhase.store(static_cast<float>(clock.phase()));
}

void SidechainPump::pump(const Block& block, int latency) noexcept {
    double position = waitingPosition;
    int start = 0;
    // Stage by stage over short runs, so that each stage is a tight loop of its own.
    block.inChunks(maxRun, [&](const Block& run) {
        // The offset is negative while the audio still belongs to earlier blocks: with a latency
        // of 100, the first sample is at −100.
        position = pumpRun(run, start - latency);
        start += run.numSamples;
    });
    // Should the song stop now, the cycle runs on from the end of this block.
    clock.advance(0, block.numSamples - latency);
    displayPhase.store(static_cast<float>(position));
}

double SidechainPump::pumpRun(const Block& run, int songOffset) noexcept {
    const int count = run.numSamples;
    Run inputs, bandSamples, gains;
    std::array<double, maxRun> positions;
    for (int i = 0; i < count; ++i) {
        inputs[i] = run.mono(i);
        clock.advance(1, songOffset + i);
        positions[i] = nextPosition(triggersAt(inputs[i], songOffset + i));
        // Read after `triggersAt`, which is where the detector hears this sample.
        bandSamples[i] = onsets.lastBandSample();
    }
    followCurve(positions, gains, count);
    applyGains(run, gains, bandSamples);
    drawBars(run, positions, inputs);
    return positions[count - 1];
}

/// Every note that falls due counts, even when several fall on one sample.
int SidechainPump::triggersAt(float mono, int songOffset) noexcept {
    // Taken whatever the trigger, so that no backlog fires on a change to MIDI.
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
    // The exchange hands out the position before the step, so the sample that triggers is at
    // exactly 0. A new trigger during a shot starts it over, and a shot that reaches 1 goes back
    // to waiting.
    return shotPhase < shotFinished ? std::exchange(shotPhase, shotPhase + clock.cyclesPerSample()) : waitingPosition;
}

void SidechainPump::followCurve(const std::array<double, maxRun>& positions, Run& gains, int count) noexcept {
    std::array<double, maxRun> shifted{}, levels;
    // Waiting samples get a harmless 0 here and a level of 1 below. Position 0.1 with an offset of
    // 0.25 reads the curve at 0.85, so a positive offset makes the curve come later.
    for (int i = 0; i < count; ++i) shifted[i] = positions[i] >= 0.0 ? frac(positions[i] - applied.offset) : 0.0;
    pumpShapes(applied.shape, shifted.data(), levels.data(), count);

    Run depths;
    nextValues(depth, depths.data(), count);
    for (int i = 0; i < count; ++i) {
        const float level = positions[i] >= 0.0 ? static_cast<float>(levels[i]) : 1.0f;
        // Level 0.2 at depth 0.5 gives 1 − 0.8 · 0.5 = 0.6.
        const float target = 1.0f - (1.0f - level) * depths[i];
        gain += (target - gain) * gainCoefficient;
        if (std::abs(gain - target) < gainSnapDistance) gain = target;
        gains[i] = gain;
    }
}

void SidechainPump::applyGains(const Block& run, const Run& gains, const Run& bandSamples) noexcept {
    if (restsAtZero(listen)) {
        for (int channel = 0; channel < run.numChannels; ++channel)
            for (int i = 0; i < run.numSamples; ++i) run.at(channel, i) *= gains[i];
        return;
    }
    for (int i = 0; i < run.numSamples; ++i) {
        // Drawn once per sample for all channels; inside the channel loop, the ramp would run
        // faster with more channels.
        const float listenShare = listen.getNextValue();
        for (int channel = 0; channel < run.numChannels; ++channel) {
            float& sample = run.at(channel, i);
            sample *= gains[i];
            if (listenShare > 0.0f) sample = crossfade(sample, bandSamples[i], listenShare);
        }
    }
}

/// The peaks of the bar in hand are kept aside and written when the cycle moves on to another, or at the end.
void SidechainPump::drawBars(const Block& run, const std::array<double, maxRun>& positions,
                             const Run& inputs) noexcept {
    const auto peakOf = [](float sample) { return finiteOr(std::abs(sample), 0.0f); };
    const auto write = [this](float inPeak, float outPeak) {
        if (lastBar < 0) return;
        barsIn[lastBar].store(inPeak);
        barsOut[lastBar].store(outPeak);
    };
    // A bar usually outlasts a run, so its peaks so far are picked up again: a cycle of 24000
    // samples has about 194 to a bar, or three runs.
    float inPeak = lastBar >= 0 ? barsIn[lastBar].load() : 0.0f;
    float outPeak = lastBar >= 0 ? barsOut[lastBar].load() : 0.0f;
    for (int i = 0; i < run.numSamples; ++i) {
        if (positions[i] < 0.0) continue;
        // Position 0.5 falls in bar 62; the limit keeps a position that reaches 1 inside the
        // array.
        const int bar = std::min(barCount - 1, static_cast<int>(positions[i] * barCount));
        if (bar != lastBar) {
            write(inPeak, outPeak);
            lastBar = bar;
            inPeak = outPeak = 0.0f;
        }
        inPeak = std::max(inPeak, peakOf(inputs[i]));
        outPeak = std::max(outPeak, peakOf(run.mono(i)));
    }
    write(inPeak, outPeak);
}

} // namespace tarnovela::dsp
