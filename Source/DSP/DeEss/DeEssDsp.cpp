/*
 * Lowers sibilance in place, acting on audio delayed by a short look-ahead, so that the reduction
 * can begin before the sound that caused it comes out. process settles the settings for the block,
 * then either just delays it or alternates detection and reduction over runs of frames. detect
 * fills a Run with reductions, weights and the listen signal; reduce swaps the frames through the
 * `lookahead` ring and filters what comes out. All paths move that ring on by one slot per frame,
 * which keeps the delay the same whether the de-esser is on or off. prepare has to run first.
 */
#include "DSP/DeEss/DeEssDsp.h"

#include <algorithm>
#include <utility>

namespace tarnovela::dsp {
namespace {

constexpr double lookaheadSeconds = 0.003;
constexpr float lowestFrequencyHz = 2000.0f;
constexpr float highestFrequencyHz = 12000.0f;

} // namespace

// Falls from 3 at width 0 to 0.5 at width 1 by equal factors, so 0.5 gives about 1.22.
float widthToQ(float width) noexcept { return 3.0f * std::pow(1.0f / 6.0f, clampToUnit(width)); }

// 144 samples at 48 kHz. At least 1, because the ring is indexed and its length is used as a
// divisor.
int DeEssDsp::latencyFor(double sampleRate) noexcept { return std::max(1, roundToInt(lookaheadSeconds * sampleRate)); }

DeEssSettings DeEssDsp::sanitise(const DeEssSettings& requested, double sampleRate) noexcept {
    constexpr DeEssSettings defaults;
    // An unknown mode would match none of the mode weights and leave them all at 0.
    const bool isKnownMode = requested.mode >= 0 && requested.mode < DeEssSettings::modeCount;
    // At 22.05 kHz the top is about 9922 Hz; from 44.1 kHz up the 12000 Hz limit applies.
    const float topHz = std::clamp(static_cast<float>(0.45 * sampleRate), lowestFrequencyHz, highestFrequencyHz);
    return {.on = requested.on,
            .mode = isKnownMode ? requested.mode : defaults.mode,
            .freqHz = clampedOr(requested.freqHz, lowestFrequencyHz, topHz, defaults.freqHz),
            .reductionDb = clampedOr(requested.reductionDb, 0.0f, 20.0f, defaults.reductionDb),
            .width = clampedOr(requested.width, 0.0f, 1.0f, defaults.width),
            .thresholdDb = clampedOr(requested.thresholdDb, -30.0f, 0.0f, defaults.thresholdDb),
            .releaseMs = clampedOr(requested.releaseMs, 10.0f, 200.0f, defaults.releaseMs)};
}

void DeEssDsp::prepare(double rate) {
    sampleRate = usableSampleRate(rate);
    detector.prepare(sampleRate);
    sibilance.prepare(sampleRate);
    gainComputer.prepare(sampleRate);
    reducer.prepare(sampleRate);

    latencySamples.store(latencyFor(sampleRate));
    lookahead.assign(latencySamples.load(), {});
    heldOut.assign(lookahead.size(), 0.0f);
    lookaheadPosition = 0;
    prepareGlides(sampleRate, onRamp, listen, frequency, q);
    for (Ramp& weight : modeWeights) prepareGlides(sampleRate, weight);

    inputMeter.prepare(sampleRate);
    outputMeter.prepare(sampleRate);
    scope.reset();
    listenEnabled.store(false);
    prepared = true;
    // update starts from `applied`, so the settings have to be fitted to the new rate first.
    applied = sanitise(settings, sampleRate);
    update();
}

/// Starts afresh at the applied settings, with nothing gliding.
void DeEssDsp::update() noexcept {
    frequency.setCurrentAndTargetValue(applied.freqHz);
    q.setCurrentAndTargetValue(widthToQ(applied.width));
    setFilters(frequency.getCurrentValue(), q.getCurrentValue());
    // The look-ahead is left alone: switching on in mid-stream then loses none of the input still
    // waiting in it.
    resetFilters();

    onRamp.setCurrentAndTargetValue(oneIf(applied.on));
    listen.setCurrentAndTargetValue(0.0f);
    for (int mode = 0; Ramp& weight : modeWeights) weight.setCurrentAndTargetValue(oneIf(mode++ == applied.mode));
    isActive = applied.on;
    gainReductionDb.reset();
    relativeLevelDb.reset();
}

/// All four filters share a frequency, and so the tangent of it.
void DeEssDsp::setFilters(float frequencyHz, float newQ) noexcept {
    const double prewarped = prewarpedGain(frequencyHz, sampleRate);
    detector.tune(frequencyHz, newQ, prewarped);
    reducer.tune(frequencyHz, newQ, prewarped);
}

void DeEssDsp::resetFilters() noexcept {
    detector.reset();
    sibilance.reset();
    gainComputer.reset();
    reducer.reset();
}

void DeEssDsp::process(juce::AudioBuffer<float>& buffer) noexcept {
    const Block block{buffer};
    if (!prepared || block.isEmpty()) return;

    inputMeter.update(buffer, block.numChannels);
    scope.push(scope.pre, buffer, block.numChannels, false);
    applySettings();
    // Switching off keeps the full path running until the reduction and the listen signal have
    // both faded out.
    isActive = applied.on || onRamp.isSmoothing() || listen.isSmoothing();
    if (isActive)
        deEss(block);
    else
        onlyDelay(block);
    scope.push(scope.post, buffer, block.numChannels, true);
    outputMeter.update(buffer, block.numChannels);
}

void DeEssDsp::applySettings() noexcept {
    applied = sanitise(settings, sampleRate);
    // `isActive` is still the previous block's. The filters have not run while it was false, so
    // they start afresh. update puts the ramp at 1, so it has to be set to 0 afterwards for the
    // reduction to fade in.
    if (applied.on && !isActive) {
        update();
        onRamp.setCurrentAndTargetValue(0.0f);
    }
    gainComputer.configure(applied);
    onRamp.setTargetValue(oneIf(applied.on));
    listen.setTargetValue(oneIf(applied.on && listenEnabled.load()));
    for (int mode = 0; Ramp& weight : modeWeights) weight.setTargetValue(oneIf(mode++ == applied.mode));
    frequency.setTargetValue(applied.freqHz);
    q.setTargetValue(widthToQ(applied.width));
}

PerDeEssMode DeEssDsp::advanceControls() noexcept {
    if (frequency.isSmoothing() || q.isSmoothing()) setFilters(frequency.getNextValue(), q.getNextValue());
    auto& [bell, highBand, full] = modeWeights;
    return {bell.getNextValue(), highBand.getNextValue(), full.getNextValue()};
}

/// The oldest moment, which the caller swaps for the newest.
DeEssDsp::Pending& DeEssDsp::nextPending() noexcept {
    Pending& oldest = lookahead[lookaheadPosition];
    if (++lookaheadPosition == lookahead.size()) lookaheadPosition = 0;
    return oldest;
}

/// A block at least as long as the look-ahead begins with the samples held from before and goes on with its own
/// input, moved along; its last samples are held in their place, as one sample after another would leave them.
void DeEssDsp::onlyDelay(const Block& block) noexcept {
    const auto length = lookahead.size();
    const auto numSamples = static_cast<std::size_t>(block.numSamples);
    if (numSamples < length) {
        for (std::size_t i = 0; i < numSamples; ++i) {
            Pending& pending = nextPending();
            for (int channel = 0; channel < block.numChannels; ++channel)
                std::swap(block.at(channel, static_cast<int>(i)), pending.input[channel]);
        }
        return;
    }

    // With 4 slots, position 1 and 6 new samples, the block becomes the 4 held ones, then samples
    // 0 and 1; samples 2 to 5 stay behind in slots 3, 0, 1 and 2, and the new position is (1 + 6)
    // % 4 = 3.
    const std::size_t newPosition = (lookaheadPosition + numSamples) % length;
    for (int channel = 0; channel < block.numChannels; ++channel) {
        float* const samples = block.channels[channel];
        // The ring is walked from a position to its end and then on from its start.
        const auto eachSlotFrom = [this, length](std::size_t start, auto&& visit) {
            for (std::size_t slot = start; slot < length; ++slot) visit(slot - start, lookahead[slot]);
            for (std::size_t slot = 0; slot < start; ++slot) visit(length - start + slot, lookahead[slot]);
        };
        // The order matters: the held samples are saved before their slots are overwritten, and
        // the newest are stored before the shift writes over them.
        eachSlotFrom(lookaheadPosition, [&](std::size_t j, const Pending& held) { heldOut[j] = held.input[channel]; });
        const float* const newest = samples + (numSamples - length);
        eachSlotFrom(newPosition, [&](std::size_t j, Pending& held) { held.input[channel] = newest[j]; });
        // Source and target overlap, with the target further on, so the copy runs from the end.
        std::copy_backward(samples, samples + (numSamples - length), samples + numSamples);
        std::copy(heldOut.begin(), heldOut.end(), samples);
    }
    // Set after the loop, since all channels start from the same old position.
    lookaheadPosition = newPosition;
}

void DeEssDsp::deEss(const Block& block) noexcept {
    Shown shown;
    // While nothing glides, every sample gets the weights that the ramps would hand out one by one, and the filters
    // stay as they are; so the detector can take a whole run before the reducer does. A glide retunes both filters
    // on every sample, which the two must then take in turn.
    const bool glides =
        frequency.isSmoothing() || q.isSmoothing() || std::ranges::any_of(modeWeights, &Ramp::isSmoothing);
    const int longestRun = glides ? 1 : Run::longest;
    for (int start = 0; start < block.numSamples;) {
        Run run;
        run.start = start;
        run.length = std::min(longestRun, block.numSamples - start);
        // If frame 10 of a run is bad, frames 0 to 9 are reduced first, frame 10 is skipped, and
        // the next run starts at frame 11. The skip has to come after reduce, because it resets
        // the filters and takes the next slot of the ring.
        const int detected = detect(block, run, glides, shown);
        reduce(block, run, detected);
        start += detected;
        if (detected < run.length) skipBadFrame(block, start++);
    }

    float highestLevelDb = displayFloorDb;
    for (int mode = 0; mode < DeEssSettings::modeCount; ++mode)
        if (shown.highestRatios[mode] != Shown::unseen)
            highestLevelDb =
                std::max(highestLevelDb, DeEssGainComputer::shownLevelDb({mode, shown.highestRatios[mode]}));
    // The reduction is positive up to here and is published as a negative gain.
    gainReductionDb.offer(-shown.deepestReductionDb);
    relativeLevelDb.offer(highestLevelDb);
}

/// How many frames of the run, from its start, the detector found finite; for those the run holds what the reducer
/// needs.
int DeEssDsp::detect(const Block& block, Run& run, bool glides, Shown& shown) noexcept {
    const auto& [bell, highBand, full] = modeWeights;
    const PerDeEssMode restingWeights{bell.getTargetValue(), highBand.getTargetValue(), full.getTargetValue()};
    for (int i = 0; i < run.length; ++i) {
        const int index = run.start + i;
        const PerDeEssMode weights = glides ? advanceControls() : restingWeights;
        SibilanceDetector::Reading reading;
        // Leaves before `onRamp` steps for this frame; skipBadFrame makes up for that.
        if (!detector.next(block.frame(index), block.numChannels, reading)) return i;

        const auto wanted = gainComputer.next(reading, sibilance.next(block.mono(index)), weights);
        // The fade scales the decibels: halfway in, a wanted 8 dB becomes 4 dB.
        const float reductionDb = onRamp.getNextValue() * wanted.reductionDb;
        run.reductionsDb[i] = reductionDb;
        run.weights[i] = weights;
        const auto [bellShare, highBandShare, fullShare] = weights;
        // Once the mode has settled, one weight is 1: the bell mode gives the band signal, the
        // other two the high one.
        for (int channel = 0; channel < maxChannels; ++channel)
            run.heard[i][channel] =
                (highBandShare + fullShare) * reading.high.signal[channel] + bellShare * reading.band.signal[channel];

        shown.deepestReductionDb = std::max(shown.deepestReductionDb, reductionDb);
        float& highestRatio = shown.highestRatios[wanted.shown.mode];
        highestRatio = std::max(highestRatio, wanted.shown.ratio);
    }
    return run.length;
}

/// The look-ahead first, then the reducer over the whole run, then the listen signal.
void DeEssDsp::reduce(const Block& block, const Run& run, int count) noexcept {
    std::array<Frame, Run::longest> frames, heard;
    for (int i = 0; i < count; ++i) {
        // The reduction found for the newest frame meets the input of one look-ahead earlier. The
        // listen signal passes through the same slot and so stays in time with that input.
        Pending& pending = nextPending();
        for (int channel = 0; channel < block.numChannels; ++channel) {
            heard[i][channel] = std::exchange(pending.heard[channel], run.heard[i][channel]);
            // What came in while the de-esser was off has not been screened, and could stay in the filters for good.
            frames[i][channel] =
                finiteOr(std::exchange(pending.input[channel], block.at(channel, run.start + i)), 0.0f);
        }
        // `frames` starts uninitialised, and the reducer is given whole frames.
        for (int channel = block.numChannels; channel < maxChannels; ++channel) frames[i][channel] = 0.0f;
    }

    // A run is either one frame long or free of glides, so comparing its first and last weights
    // covers it. With a count of 0 no weights have been written, which the first test guards
    // against.
    if (count > 0 && reducer.keepsFilters(run.weights[0]) && run.weights[0] == run.weights[count - 1])
        reducer.processBroadband(run.reductionsDb, run.weights[0][DeEssSettings::fullMode], frames.data(), count);
    else
        for (int i = 0; i < count; ++i) {
            reducer.setReduction(run.reductionsDb[i], run.weights[i]);
            frames[i] = reducer.process(frames[i]);
        }

    for (int i = 0; i < count; ++i) {
        const float listenShare = listen.getNextValue();
        for (int channel = 0; channel < block.numChannels; ++channel) {
            float& sample = block.at(channel, run.start + i);
            sample = frames[i][channel];
            if (listenShare > 0.0f) sample = crossfade(sample, heard[i][channel], listenShare);
        }
    }
}

void DeEssDsp::skipBadFrame(const Block& block, int index) noexcept {
    resetFilters();
    // One step each, as detect and reduce would have made. The frequency and weight ramps are left
    // out, since during a glide detect has already stepped them for this frame.
    onRamp.getNextValue();
    listen.getNextValue();

    Pending& pending = nextPending();
    pending.heard = {};
    for (int channel = 0; channel < block.numChannels; ++channel) {
        float& sample = block.at(channel, index);
        // The delayed input still goes out, so a bad frame leaves no gap in the timing.
        sample = std::exchange(pending.input[channel], finiteOr(sample, 0.0f));
    }
}

} // namespace tarnovela::dsp
