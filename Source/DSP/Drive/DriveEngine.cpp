#include "DSP/Drive/DriveEngine.h"

namespace tarnovela::dsp {
namespace {

constexpr float dcBlockerHz = 20.0f;

/// Even the gentlest curve is a tanh, so below this amount it is faded out to leave 0 clean.
constexpr float fullyWetAmount = 0.05f;

constexpr int bandLane(int channel) noexcept { return channel; }
constexpr int dryLane(int channel) noexcept { return maxChannels + channel; }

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

DriveEngine::DriveEngine() { prepareOversampler(); }

void DriveEngine::prepare(double rate, int maxBlockSize, int numChannels) {
    const double sampleRate = usableSampleRate(rate);
    chunkSize = std::max(1, maxBlockSize);
    channelCount = usableChannelCount(numChannels);
    prepareOversampler();
    band.prepare(sampleRate, channelCount);
    for (auto& blocker : dcBlockers)
        blocker.coefficients = juce::dsp::IIR::Coefficients<float>::makeFirstOrderHighPass(sampleRate, dcBlockerHz);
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

void DriveEngine::resetFilters() noexcept {
    oversampler.reset();
    band.reset(applied.tone);
    for (auto& blocker : dcBlockers) blocker.reset();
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
    } else {
        computeControls(chunk.numSamples);
        splitBand(chunk);
        saturate(chunk.numChannels, chunk.numSamples);
        mixInto(chunk, aligned);
    }

    scope.push(scope.pre, aligned.asBuffer(), chunk.numChannels, false);
    scope.push(scope.post, audio, chunk.numChannels, true);
    outputMeter.update(audio, chunk.numChannels);
}

void DriveEngine::delayInput(const Block& chunk, const Block& aligned) noexcept {
    const int latency = latencySamples.load();
    for (int channel = 0; channel < chunk.numChannels; ++channel)
        for (int i = 0; i < chunk.numSamples; ++i)
            aligned.at(channel, i) = alignmentDelays[channel].delayed(chunk.at(channel, i), latency);
}

void DriveEngine::computeControls(int numSamples) noexcept {
    for (int i = 0; i < numSamples; ++i) {
        const float drive = amount.getNextValue();
        shape.follow(drive, compensation);
        controls[i] = {.shape = shape,
                       .wetGain = mix.getNextValue() * clampToUnit(drive / fullyWetAmount),
                       .on = onRamp.getNextValue()};
    }
}

void DriveEngine::splitBand(const Block& chunk) noexcept {
    for (int i = 0; i < chunk.numSamples; ++i) {
        band.advance();
        std::array<float, floatLanes> lanes{};
        for (int channel = 0; channel < chunk.numChannels; ++channel) {
            const float x = chunk.at(channel, i);
            lanes[dryLane(channel)] = x;
            lanes[bandLane(channel)] = band.process(x, channel);
        }
        bandAndInput[i] = load4(lanes.data());
    }
}

/// Each sample's four fast samples are turned on their side, so that the curve works on four of them at once.
void DriveEngine::saturate(int numChannels, int numSamples) noexcept {
    constexpr int factor = FourLaneOversampler::factor;
    const std::span<Float4> fast = oversampler.up({bandAndInput.data(), static_cast<std::size_t>(numSamples)});
    for (int i = 0; i < numSamples; ++i) {
        const CrispyCurve& curve = controls[i].shape.curve;
        Float4* const group = &fast[static_cast<std::size_t>(i) * factor];
        const auto lanes = transposed(group[0], group[1], group[2], group[3]);
        const Float4 silent = 0.0f;
        const Float4 left = curve(lanes[bandLane(0)]);
        const Float4 right = numChannels > 1 ? curve(lanes[bandLane(1)]) : silent;
        const auto driven = transposed(left, right, silent, silent);
        std::copy(driven.begin(), driven.end(), &saturatedFast[static_cast<std::size_t>(i) * factor]);
    }
    const auto slow = static_cast<std::size_t>(numSamples);
    oversampler.down(0, {saturatedFast.data(), slow * factor}, {saturated.data(), slow});
    oversampler.down(1, fast, {clean.data(), slow});
}

void DriveEngine::mixInto(const Block& chunk, const Block& aligned) noexcept {
    bool sawNonFinite = false;
    for (int channel = 0; channel < chunk.numChannels; ++channel) {
        for (int i = 0; i < chunk.numSamples; ++i) {
            const float driven = nextDriven(channel, i);
            sawNonFinite |= !std::isfinite(driven);

            chunk.at(channel, i) = fadedIn(aligned.at(channel, i), finiteOr(driven, 0.0f), controls[i].on);
        }
    }
    if (sawNonFinite) resetFilters();
}

float DriveEngine::nextDriven(int channel, int index) noexcept {
    const Control& control = controls[index];
    const std::array<float, floatLanes> cleanLanes = lanesOf(clean[index]);
    const float driven = lanesOf(saturated[index])[bandLane(channel)];
    const float difference = control.shape.compensation * driven - cleanLanes[bandLane(channel)];
    const float added = dcBlockers[channel].processSample(difference);
    const float dry = cleanLanes[dryLane(channel)];
    return control.wetGain != 0.0f ? dry + added * control.wetGain : dry;
}

} // namespace tarnovela::dsp
