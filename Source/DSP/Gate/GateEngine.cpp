/*
 * Carries a block through the gate: the detector turns the input into envelopes, the latch turns
 * those into target gains, GateGain smooths them, and the delay holds the audio back and
 * multiplies it by the result. Settings are clamped into `applied` at the start of each block, and
 * the stages work from that copy. While the gate is off and nothing is fading, the delay runs
 * alone, so the latency stays as it was. `prepare` has to come first; until then `process` leaves
 * the buffer as it is.
 */
#include "DSP/Gate/GateEngine.h"

#include <span>

namespace tarnovela::dsp {
namespace {

/// The next values of a ramp for a run, which at rest are all the same.
void nextValues(Ramp& ramp, float* values, int count) noexcept {
    if (ramp.isSmoothing())
        for (int i = 0; i < count; ++i) values[i] = ramp.getNextValue();
    else
        std::fill_n(values, count, ramp.getTargetValue());
}

/// The extremes of a run, a vector at a time. Neither minds seeing a value twice, so the last vector may overlap the
/// one before it; and neither the gains nor the envelopes hold a NaN.
float lowestOf(const GateGain::Run& values, int count) noexcept {
    if (count < floatLanes) return std::ranges::min(std::span{values}.first(count));
    // The last vector is taken first, as the loop leaves out a tail shorter than a vector. With 10
    // values it covers 6 to 9, and the loop covers 0 to 3 and 4 to 7.
    Float4 lanes = load4(&values[count - floatLanes]);
    for (int i = 0; i + floatLanes <= count; i += floatLanes) lanes = xsimd::min(load4(&values[i]), lanes);
    return std::ranges::min(lanesOf(lanes));
}

float highestOf(const GateGain::Run& values, int count) noexcept {
    if (count < floatLanes) return std::ranges::max(std::span{values}.first(count));
    Float4 lanes = load4(&values[count - floatLanes]);
    for (int i = 0; i + floatLanes <= count; i += floatLanes) lanes = xsimd::max(load4(&values[i]), lanes);
    return std::ranges::max(lanesOf(lanes));
}

} // namespace

int GateEngine::lookaheadSamples(float ms, double sampleRate) noexcept {
    // Zero, negative and NaN times all fail the comparison and give no lookahead. 2 ms at 48 kHz
    // gives 96 samples.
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

    // The delay and the gain are sized for the longest lookahead, so that a later change of length
    // stays within what was prepared here.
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

// Lands every ramp on its target, so that nothing fades in afterwards. It uses `applied`, not
// `settings`; a change made since is picked up by the next block. Setting `isActive` here keeps
// that block from taking a gate that is already on for one just switched on.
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

// The latch is configured before it reopens, because reopening loads the hold counter from the
// hold time just computed. The gate starts open and closes only once the hold has run out below
// the threshold.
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
    // Worked out after `applySettings`, which still needs the value of the block before. A gate
    // switched off stays active until its ramp has reached 0, and a change of lookahead keeps it
    // active until the delay has faded.
    isActive = applied.on || onRamp.isSmoothing() || delay.isFading();
    if (isActive)
        gate(block);
    else
        onlyDelay(block);
    outputMeter.update(buffer, block.numChannels);
}

void GateEngine::applySettings() noexcept {
    applied = sanitise(settings);
    // Only a gate that was idle starts from cleared state and fades in from 0. One switched on
    // again while still fading out is still active, so its ramp turns round from where it stands.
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
    // Called for each block, so an unchanged length must return here: `fadeTo` starts its
    // crossfade from the beginning each time.
    if (samples == latencySamples.load()) return;
    delay.fadeTo(samples);
    gain.setLookahead(samples);
    latencySamples.store(samples);
}

void GateEngine::onlyDelay(const Block& block) noexcept {
    delay.process(block);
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
    static_assert(GateDetector::maxRun == GateGain::maxRun);
    // Each stage takes a whole run before the next, so that none waits on another sample by sample.
    block.inChunks(GateDetector::maxRun, [&](const Block& run) {
        GateDetector::Run envelopes;
        sawNonFinite |= detector.measure(run, envelopes);

        GateGain::Run targetsDb;
        nextValues(rangeDb, targetsDb.data(), run.numSamples);
        // The ranges are overwritten by the targets in place, which works because the latch reads
        // each frame's range before it writes that frame's target.
        latch.follow(envelopes.data(), targetsDb.data(), targetsDb.data(), run.numSamples);

        GateGain::Run gainsDb, gains, onShares;
        gain.follow(targetsDb, gainsDb, gains, run.numSamples);
        nextValues(onRamp, onShares.data(), run.numSamples);
        // At a share of 0 the audio is only delayed; at 1 the gate acts in full.
        for (int i = 0; i < run.numSamples; ++i) gains[i] = crossfade(1.0f, gains[i], onShares[i]);
        // The gains come from the input before the delay and act on what leaves it, which gives
        // the gate its head start.
        delay.process(run, gains.data());

        // Taken from the gate's own gain, before the on and off fade is mixed in.
        lowestGainDb = std::min(lowestGainDb, lowestOf(gainsDb, run.numSamples));
        highestEnvelope = std::max(highestEnvelope, highestOf(envelopes, run.numSamples));
    });

    // The detector has already started afresh within its run, but the latch and the gain follow
    // only here, after the whole block. This comes before `gateOpen` is stored, so the open state
    // is the one published.
    if (sawNonFinite) {
        gain.reset();
        latch.reopen();
    }
    gateOpen.store(latch.isOpen());
    minGainDb.offer(lowestGainDb);
    maxDetectorDb.offer(toDb(highestEnvelope));
}

} // namespace tarnovela::dsp
