/*
 * Saturates a band of the audio and adds only the change this makes to the input. A block is cut
 * into chunks; each is first copied through a delay that matches the oversampler's latency, then
 * goes through per-sample controls, the band split, the curve at four times the rate and the mix
 * back into the chunk. These steps hand their results on in shared work buffers of chunkSize
 * samples, so their order is fixed. Once the stage is off and its fade has ended, the delayed copy
 * is the output.
 */
#include "DSP/Drive/DriveEngine.h"

namespace tarnovela::dsp {
namespace {

constexpr float dcBlockerHz = 20.0f;

/// Even the gentlest curve is a tanh, so below this amount it is faded out to leave 0 clean.
constexpr float fullyWetAmount = 0.05f;

/// The band of each channel goes in the lower lanes, and the input in the upper ones.
constexpr int bandLane(int channel) noexcept { return channel; }

constexpr int factor = FourLaneOversampler::factor;

DriveSettings sanitise(const DriveSettings& requested) noexcept {
    constexpr DriveSettings defaults;
    return {.on = requested.on,
            .amount = clampedOr(requested.amount, 0.0f, 1.0f, defaults.amount),
            .tone = clampedOr(requested.tone, -1.0f, 1.0f, defaults.tone),
            .mix = clampedOr(requested.mix, 0.0f, 1.0f, defaults.mix)};
}

/// While the stage fades, the delayed input stands in for the part of the drive that is not yet there.
float fadedIn(float aligned, float driven, float on) noexcept {
    if (on >= 1.0f) return driven;
    return on <= 0.0f ? aligned : (driven - aligned) * on + aligned;
}

} // namespace

// Publishes a latency before the first prepare, with buffers for the default chunk size.
DriveEngine::DriveEngine() { prepareOversampler(); }

void DriveEngine::prepare(double rate, int maxBlockSize, int numChannels) {
    const double sampleRate = usableSampleRate(rate);
    chunkSize = std::max(1, maxBlockSize);
    channelCount = usableChannelCount(numChannels);
    // Needs the new chunkSize, and publishes the latency that sizes the alignment delays below.
    prepareOversampler();
    band.prepare(sampleRate);
    dcBlocker.prepare(sampleRate, dcBlockerHz);
    for (auto& line : alignmentDelays) line.prepare(latencySamples.load() + 1);
    alignedDry.setSize(channelCount, chunkSize);
    controls.assign(chunkSize, {});
    prepareGlides(sampleRate, amount, mix, onRamp);

    inputMeter.prepare(sampleRate);
    outputMeter.prepare(sampleRate);
    scope.reset();
    prepared = true;
    applied = sanitise(settings);
    reset();
}

void DriveEngine::prepareOversampler() {
    oversampler.prepare(chunkSize);
    for (auto* buffer : {&bandAndInput, &saturated, &clean}) buffer->assign(chunkSize, 0.0f);
    saturatedFast.assign(static_cast<std::size_t>(chunkSize) * FourLaneOversampler::factor, 0.0f);
    latencySamples.store(oversampler.latencySamples());
}

void DriveEngine::reset() noexcept {
    resetFilters();
    onRamp.setCurrentAndTargetValue(oneIf(applied.on));
    idle = !applied.on;
    for (auto& line : alignmentDelays) line.clear();
}

// Leaves the on ramp and the alignment delays alone, so that the delayed input runs on unbroken
// when this is called in the middle of the audio.
void DriveEngine::resetFilters() noexcept {
    oversampler.reset();
    band.reset(applied.tone);
    dcBlocker.reset();
    amount.setCurrentAndTargetValue(applied.amount);
    mix.setCurrentAndTargetValue(applied.mix);
}

void DriveEngine::process(juce::AudioBuffer<float>& buffer) noexcept {
    const Block block{buffer, channelCount};
    if (!prepared || block.isEmpty()) return;

    applySettings();
    block.inChunks(chunkSize, [this](const Block& chunk) { processChunk(chunk); });
    idle = hasFadedOut();
}

void DriveEngine::applySettings() noexcept {
    applied = sanitise(settings);
    // While idle, the filters are not run and still hold old audio, so they start afresh and the
    // stage fades in from 0. If it is switched back on during a fade-out, idle is still false, and
    // the ramp turns round from where it stands.
    if (applied.on && idle) {
        resetFilters();
        onRamp.setCurrentAndTargetValue(0.0f);
    }
    onRamp.setTargetValue(oneIf(applied.on));
    amount.setTargetValue(applied.amount);
    mix.setTargetValue(applied.mix);
    band.glideTo(applied.tone);
}

bool DriveEngine::hasFadedOut() const noexcept { return !applied.on && !onRamp.isSmoothing(); }

void DriveEngine::processChunk(const Block& chunk) noexcept {
    const Block aligned{alignedDry.getArrayOfWritePointers(), chunk.numChannels, chunk.numSamples};
    const juce::AudioBuffer<float> audio = chunk.asBuffer();
    inputMeter.update(audio, chunk.numChannels);
    delayInput(chunk, aligned);

    if (hasFadedOut()) {
        for (int channel = 0; channel < chunk.numChannels; ++channel)
            std::copy_n(aligned.channels[channel], chunk.numSamples, chunk.channels[channel]);
        scope.pushToBoth(audio, chunk.numChannels);
    } else {
        computeControls(chunk.numSamples);
        splitBand(chunk);
        saturate(chunk.numChannels, chunk.numSamples);
        mixInto(chunk, aligned);
        scope.push(scope.pre, aligned.asBuffer(), chunk.numChannels, false);
        scope.push(scope.post, audio, chunk.numChannels, true);
    }
    outputMeter.update(audio, chunk.numChannels);
}

/// A chunk at least as long as the latency begins with the samples held from before and goes on with its own input,
/// moved along; its last samples are held for the next.
void DriveEngine::delayInput(const Block& chunk, const Block& aligned) noexcept {
    const int latency = latencySamples.load();
    const int numSamples = chunk.numSamples;
    for (int channel = 0; channel < chunk.numChannels; ++channel) {
        DelayLine& line = alignmentDelays[channel];
        const float* const input = chunk.channels[channel];
        float* const output = aligned.channels[channel];
        if (numSamples < latency) {
            for (int i = 0; i < numSamples; ++i) output[i] = line.delayed(input[i], latency);
            continue;
        }
        // With a latency of 4 and a chunk of 6, outputs 0 to 3 are read at ages 4 down to 1,
        // outputs 4 and 5 are inputs 0 and 1, and inputs 2 to 5 are pushed for the next chunk.
        for (int i = 0; i < latency; ++i) output[i] = line.read(latency - i);
        std::copy_n(input, numSamples - latency, output + latency);
        for (int i = numSamples - latency; i < numSamples; ++i) line.push(input[i]);
    }
}

/// At rest the ramps hand every sample the same values, so the first sample's controls serve the whole chunk.
void DriveEngine::computeControls(int numSamples) noexcept {
    const bool atRest = !amount.isSmoothing() && !mix.isSmoothing() && !onRamp.isSmoothing();
    if (atRest) {
        std::fill_n(controls.begin(), numSamples, nextControl());
        return;
    }
    for (int i = 0; i < numSamples; ++i) controls[i] = nextControl();
}

DriveEngine::Control DriveEngine::nextControl() noexcept {
    const float drive = amount.getNextValue();
    // The curve is worked out anew only when the amount has moved. Its starting amount of -1 lies
    // outside 0 to 1, so the first call fills it in.
    shape.follow(drive, compensation);
    // Below an amount of 0.05 the wet gain shrinks with it: at 0.025 and a full mix it is 0.5, and
    // at 0 it is 0.
    return {.shape = shape,
            .wetGain = mix.getNextValue() * clampToUnit(drive / fullyWetAmount),
            .on = onRamp.getNextValue()};
}

void DriveEngine::splitBand(const Block& chunk) noexcept {
    const bool isStereo = chunk.numChannels > 1;
    for (int i = 0; i < chunk.numSamples; ++i) {
        band.advance();
        // In mono the second channel's lane stays 0. The input is packed into the low half here,
        // because the move below takes the low halves of both vectors.
        const Float4 input{chunk.at(0, i), isStereo ? chunk.at(1, i) : 0.0f, 0.0f, 0.0f};
        // The band's lanes, then the input's.
        bandAndInput[i] = Float4{_mm_movelh_ps(band.process(input), input)};
    }
}

void DriveEngine::saturate(int numChannels, int numSamples) noexcept {
    // The fast samples live in the oversampler until its next way up, so both ways down have to
    // read them within this call.
    const std::span<Float4> fast = oversampler.up({bandAndInput.data(), static_cast<std::size_t>(numSamples)});
    for (int start = 0; start < numSamples; start += curveRun)
        saturateRun(fast, numChannels, start, std::min(curveRun, numSamples - start));
    const auto slow = static_cast<std::size_t>(numSamples);
    // Each way down keeps filter states from chunk to chunk, so the saturated band must stay on
    // way 0 and the clean signals on way 1.
    oversampler.down(0, {saturatedFast.data(), slow * factor}, {saturated.data(), slow});
    oversampler.down(1, fast, {clean.data(), slow});
}

/// Each sample's four fast samples are turned on their side, so that the curve works on four of them at once. The
/// run takes the curve's steps one at a time, which lets the long chains of arithmetic of its samples overlap.
void DriveEngine::saturateRun(std::span<const Float4> fast, int numChannels, int start, int length) noexcept {
    std::array<std::array<Float4, maxChannels>, curveRun> shaped, exponents;
    const auto curveAt = [this, start](int i) -> const CrispyCurve& { return controls[start + i].shape.curve; };
    const auto groupAt = [start](int i) { return static_cast<std::size_t>(start + i) * factor; };
    for (int i = 0; i < length; ++i) {
        const Float4* const group = &fast[groupAt(i)];
        // Each fast sample holds four signals; once turned, each vector holds four successive
        // samples of one signal. Only the band's vectors go through the curve.
        const auto lanes = transposed(group[0], group[1], group[2], group[3]);
        for (int channel = 0; channel < numChannels; ++channel)
            shaped[i][channel] = curveAt(i).shaped(lanes[bandLane(channel)]);
    }
    for (int i = 0; i < length; ++i)
        for (int channel = 0; channel < numChannels; ++channel)
            exponents[i][channel] = curveAt(i).exponentOf(shaped[i][channel]);
    for (int i = 0; i < length; ++i) {
        std::array<Float4, maxChannels> driven{};
        for (int channel = 0; channel < numChannels; ++channel)
            driven[channel] = curveAt(i).finished(shaped[i][channel], exponents[i][channel]);
        const Float4 silent = 0.0f;
        // Turning back gives one vector per fast sample again. In mono the second channel is still
        // at its initial 0.
        const auto group = transposed(driven[bandLane(0)], driven[bandLane(1)], silent, silent);
        std::copy(group.begin(), group.end(), &saturatedFast[groupAt(i)]);
    }
}

void DriveEngine::mixInto(const Block& chunk, const Block& aligned) noexcept {
    bool sawNonFinite = false;
    for (int i = 0; i < chunk.numSamples; ++i) {
        const Control& control = controls[i];
        const auto driven = lanesOf(nextDriven(control, saturated[i], clean[i]));
        for (int channel = 0; channel < chunk.numChannels; ++channel) {
            // A NaN or infinity could stay in the recursive filters for good, so the sample is
            // replaced by 0 and the filters are cleared once the chunk is done.
            sawNonFinite |= !std::isfinite(driven[channel]);
            chunk.at(channel, i) = fadedIn(aligned.at(channel, i), finiteOr(driven[channel], 0.0f), control.on);
        }
    }
    if (sawNonFinite) resetFilters();
}

/// Both channels at once, in the band's lanes.
Float4 DriveEngine::nextDriven(const Control& control, Float4 saturatedBand, Float4 cleanBandAndDry) noexcept {
    // The lower lanes get the saturated band minus the clean one; the upper lanes get only the
    // negated input and are not read. The DC blocker runs even at a wet gain of 0, so that its
    // state is up to date when the gain rises.
    const Float4 added = dcBlocker.process(control.shape.compensation * saturatedBand - cleanBandAndDry);
    const Float4 dry{_mm_movehl_ps(cleanBandAndDry, cleanBandAndDry)};
    // At a gain of 0 the input is returned directly, since 0 times an infinite or NaN change would
    // be NaN.
    return control.wetGain != 0.0f ? dry + added * control.wetGain : dry;
}

} // namespace tarnovela::dsp
