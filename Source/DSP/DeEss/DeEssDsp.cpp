#include "DSP/DeEss/DeEssDsp.h"

#include <algorithm>
#include <utility>

namespace tarnovela::dsp {
namespace {

constexpr double lookaheadSeconds = 0.003;
constexpr float lowestFrequencyHz = 2000.0f;
constexpr float highestFrequencyHz = 12000.0f;

} // namespace

float widthToQ(float width) noexcept { return 3.0f * std::pow(1.0f / 6.0f, clampToUnit(width)); }

int DeEssDsp::latencyFor(double sampleRate) noexcept { return std::max(1, roundToInt(lookaheadSeconds * sampleRate)); }

DeEssSettings DeEssDsp::sanitise(const DeEssSettings& requested, double sampleRate) noexcept {
    constexpr DeEssSettings defaults;
    const bool isKnownMode = requested.mode >= 0 && requested.mode < DeEssSettings::modeCount;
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
    applied = sanitise(settings, sampleRate);
    update();
}

/// Starts afresh at the applied settings, with nothing gliding.
void DeEssDsp::update() noexcept {
    frequency.setCurrentAndTargetValue(applied.freqHz);
    q.setCurrentAndTargetValue(widthToQ(applied.width));
    setFilters(frequency.getCurrentValue(), q.getCurrentValue());
    resetFilters();

    onRamp.setCurrentAndTargetValue(oneIf(applied.on));
    listen.setCurrentAndTargetValue(0.0f);
    for (int mode = 0; Ramp& weight : modeWeights) weight.setCurrentAndTargetValue(oneIf(mode++ == applied.mode));
    isActive = applied.on;
    gainReductionDb.reset();
    relativeLevelDb.reset();
}

void DeEssDsp::setFilters(float frequencyHz, float newQ) noexcept {
    detector.tune(frequencyHz, newQ);
    reducer.tune(frequencyHz, newQ);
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

    const std::size_t newPosition = (lookaheadPosition + numSamples) % length;
    for (int channel = 0; channel < block.numChannels; ++channel) {
        float* const samples = block.channels[channel];
        // The ring is walked from a position to its end and then on from its start.
        const auto eachSlotFrom = [this, length](std::size_t start, auto&& visit) {
            for (std::size_t slot = start; slot < length; ++slot) visit(slot - start, lookahead[slot]);
            for (std::size_t slot = 0; slot < start; ++slot) visit(length - start + slot, lookahead[slot]);
        };
        eachSlotFrom(lookaheadPosition, [&](std::size_t j, const Pending& held) { heldOut[j] = held.input[channel]; });
        const float* const newest = samples + (numSamples - length);
        eachSlotFrom(newPosition, [&](std::size_t j, Pending& held) { held.input[channel] = newest[j]; });
        std::copy_backward(samples, samples + (numSamples - length), samples + numSamples);
        std::copy(heldOut.begin(), heldOut.end(), samples);
    }
    lookaheadPosition = newPosition;
}

void DeEssDsp::deEss(const Block& block) noexcept {
    float deepestReductionDb = 0.0f;
    constexpr float unseen = -1.0f;
    PerDeEssMode highestRatios{unseen, unseen, unseen};
    // While nothing glides, every sample gets the weights that the ramps would hand out one by one.
    const bool glides =
        frequency.isSmoothing() || q.isSmoothing() || std::ranges::any_of(modeWeights, &Ramp::isSmoothing);
    const auto& [bell, highBand, full] = modeWeights;
    const PerDeEssMode restingWeights{bell.getTargetValue(), highBand.getTargetValue(), full.getTargetValue()};
    for (int i = 0; i < block.numSamples; ++i) {
        const PerDeEssMode weights = glides ? advanceControls() : restingWeights;
        SibilanceDetector::Reading reading;
        if (!detector.next(block.frame(i), block.numChannels, reading)) {
            skipBadFrame(block, i);
            continue;
        }

        const auto wanted = gainComputer.next(reading, sibilance.next(block.mono(i)), weights);
        const float reductionDb = onRamp.getNextValue() * wanted.reductionDb;
        reducer.setReduction(reductionDb, weights);
        render(block, i, reading, weights);

        deepestReductionDb = std::max(deepestReductionDb, reductionDb);
        float& highestRatio = highestRatios[wanted.shown.mode];
        highestRatio = std::max(highestRatio, wanted.shown.ratio);
    }

    float highestLevelDb = displayFloorDb;
    for (int mode = 0; mode < DeEssSettings::modeCount; ++mode)
        if (highestRatios[mode] != unseen)
            highestLevelDb = std::max(highestLevelDb, DeEssGainComputer::shownLevelDb({mode, highestRatios[mode]}));
    gainReductionDb.offer(-deepestReductionDb);
    relativeLevelDb.offer(highestLevelDb);
}

void DeEssDsp::skipBadFrame(const Block& block, int index) noexcept {
    resetFilters();
    onRamp.getNextValue();
    listen.getNextValue();

    Pending& pending = nextPending();
    pending.heard = {};
    for (int channel = 0; channel < block.numChannels; ++channel) {
        float& sample = block.at(channel, index);
        sample = std::exchange(pending.input[channel], finiteOr(sample, 0.0f));
    }
}

void DeEssDsp::render(const Block& block, int index, const SibilanceDetector::Reading& reading,
                      const PerDeEssMode& weights) noexcept {
    const auto [bell, highBand, full] = weights;
    const float listenShare = listen.getNextValue();
    Pending& pending = nextPending();
    // What came in while the de-esser was off has not been screened, and could stay in the filters for good.
    Frame delayed{};
    Frame heard{};
    for (int channel = 0; channel < block.numChannels; ++channel) {
        const float heardNow = (highBand + full) * reading.high.signal[channel] + bell * reading.band.signal[channel];
        heard[channel] = std::exchange(pending.heard[channel], heardNow);
        delayed[channel] = finiteOr(std::exchange(pending.input[channel], block.at(channel, index)), 0.0f);
    }
    const Frame reduced = reducer.process(delayed);
    for (int channel = 0; channel < block.numChannels; ++channel) {
        float& sample = block.at(channel, index);
        sample = reduced[channel];
        if (listenShare > 0.0f) sample = crossfade(sample, heard[channel], listenShare);
    }
}

} // namespace tarnovela::dsp
