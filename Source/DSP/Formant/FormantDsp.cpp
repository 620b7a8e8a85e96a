/*
 * Runs the formant shift over audio blocks, delayed by one frame. `process` reads the controls
 * once per block, then sends each chunk either through the frames or, once switched off for a
 * whole frame, through a plain delay. In `processChunk` samples go in and out of the overlap-add
 * one by one, and each time a hop is full `processFrame` cuts, filters and adds new frames. Two
 * sample counters tell whether shifted sound is still to come and whether the frames may rest.
 * `prepare` must run first, or `process` leaves the buffer as it is.
 */
#include "DSP/Formant/FormantDsp.h"

namespace tarnovela::dsp {
namespace {

constexpr double onRampSeconds = 0.02;
constexpr double mixRampSeconds = 0.03;
constexpr double shiftGlideSeconds = 0.05;
constexpr double shiftSnapSemitones = 0.0001;
constexpr float widestShiftSemitones = 12.0f;
constexpr double silentMeanSquare = 1e-16;

} // namespace

/// Both channels are always kept ready, and each block says how many it has.
void FormantDsp::prepare(double rate, int maxBlockSize, int /*channels*/) {
    const double sampleRate = usableSampleRate(rate);
    frameSize = frameSizeFor(sampleRate);
    latency.store(frameSize);

    frames.prepare(frameSize);
    filter.prepare(frameSize, frames.hop(), sampleRate);
    power.assign(frameSize / 2 + 1, 0.0f);
    // At least one sample, since `process` cuts its blocks into chunks of this length.
    dryScratch.setSize(maxChannels, std::max(1, maxBlockSize));

    onRamp.setDuration(onRampSeconds, sampleRate);
    mixRamp.setDuration(mixRampSeconds, sampleRate);
    shift.coefficient = onePoleCoefficient(shiftGlideSeconds, sampleRate);
    inputMeter.prepare(sampleRate);
    outputMeter.prepare(sampleRate);
    scope.reset();

    prepared = true;
    reset();
}

void FormantDsp::reset() noexcept {
    frames.reset();
    filter.reset();
    // A count of a full frame means that no shifted sound is pending.
    samplesSinceFrame = frameSize;
    samplesSwitchedOff = 0;
    skippingFrames = false;
    active.store(false);

    // The targets have to be read before the ramps jump to them, so that playback starts at the
    // settings instead of fading in.
    readControls();
    onRamp.jumpTo(onRamp.target);
    mixRamp.jumpTo(mixRamp.target);
    shift.value = shiftTarget;
}

void FormantDsp::process(juce::AudioBuffer<float>& buffer) noexcept {
    const Block block{buffer};
    if (!prepared || block.isEmpty()) return;

    inputMeter.update(buffer, block.numChannels);
    readControls();
    // A block longer than the scratch buffer is taken in pieces, and the choice of path is made
    // anew for each.
    block.inChunks(dryScratch.getNumSamples(), [this](const Block& chunk) {
        if (onRamp.restsAtZero() && samplesSwitchedOff >= frameSize)
            passChunk(chunk);
        else
            processChunk(chunk);
    });
    active.store(hasShiftedOutput());
    outputMeter.update(buffer, block.numChannels);
}

FormantSettings FormantDsp::sanitise(const FormantSettings& settings) noexcept {
    return {settings.on, clampedOr(settings.shiftSemitones, -widestShiftSemitones, widestShiftSemitones, 0.0f),
            clampedOr(settings.mix, 0.0f, 1.0f, 1.0f)};
}

void FormantDsp::readControls() noexcept {
    const FormantSettings applied = sanitise(requested);
    onRamp.target = oneIf(applied.on);
    mixRamp.target = applied.mix;
    shiftTarget = applied.shiftSemitones;
}

void FormantDsp::processChunk(const Block& chunk) noexcept {
    // While frames were skipped the output ring was not filled, so it must be rebuilt before the
    // first sample is taken from it.
    if (std::exchange(skippingFrames, false)) frames.restorePendingOutput();

    const Block delayedInput{dryScratch.getArrayOfWritePointers(), chunk.numChannels, chunk.numSamples};
    for (int i = 0; i < chunk.numSamples; ++i) {
        // Both ramps step once per sample, outside the channel loop; inside it they would run
        // twice as fast in stereo and differ between the channels.
        const auto wetShare = static_cast<float>(mixRamp.next() * onRamp.next());
        // With no shifted frame pending, the dry sample is passed on exactly, without the rounding
        // of the transforms.
        const bool dryOnly = wetShare == 0.0f || !hasShiftedOutput();
        glideShift();
        samplesSwitchedOff = onRamp.restsAtZero() ? samplesSwitchedOff + 1 : 0;

        for (int channel = 0; channel < chunk.numChannels; ++channel) {
            // A value that is not finite would stay in the ring and spoil each frame cut over it,
            // so 0 goes in instead.
            const auto [dry, wet] = frames.exchange(channel, finiteOr(chunk.at(channel, i), 0.0f));
            delayedInput.at(channel, i) = dry;
            chunk.at(channel, i) = dryOnly ? dry : crossfade(dry, wet, wetShare);
        }
        // Counted before the frame is made, which may set it to 0: the next 1024 samples then see
        // 0 to 1023, just as long as a frame of 1024 sounds.
        ++samplesSinceFrame;
        if (frames.advance()) processFrame(chunk.numChannels);
    }
    scope.push(scope.pre, delayedInput.asBuffer(), chunk.numChannels, false);
    scope.push(scope.post, chunk.asBuffer(), chunk.numChannels, true);
}

/// Switched off and settled, the stage is a plain delay, and its frames would only give the input back.
void FormantDsp::passChunk(const Block& chunk) noexcept {
    for (int i = 0; i < chunk.numSamples; ++i) stepControls();
    frames.delayOnly(std::span{chunk.channels}.first(chunk.numChannels), chunk.numSamples);
    samplesSinceFrame += chunk.numSamples;
    samplesSwitchedOff += chunk.numSamples;
    skippingFrames = true;

    scope.pushToBoth(chunk.asBuffer(), chunk.numChannels);
}

/// Controls moved while switched off still glide, as they would have.
void FormantDsp::stepControls() noexcept {
    if (mixRamp.value != mixRamp.target) mixRamp.next();
    if (shift.value != shiftTarget) glideShift();
}

/// The glide must really arrive: only at exactly 0 can the transforms rest.
void FormantDsp::glideShift() noexcept {
    if (std::abs(shiftTarget - shift.next(shiftTarget)) < shiftSnapSemitones) shift.value = shiftTarget;
}

void FormantDsp::processFrame(int numChannels) noexcept {
    const double energy = frames.cutFrames(numChannels);
    // The energy is a sum over samples and channels, so the limit grows with both: 1024 samples in
    // stereo count as silent below about 2e-13.
    if (isNeutral() || energy < frameSize * silentMeanSquare * numChannels) {
        // These frames are still added, so that shifting can begin at any time without a gap.
        frames.addFrames();
        filter.interrupt();
        return;
    }

    // The frames become spectra in place, so the gains must be designed between the two
    // transforms.
    frames.toSpectra(power);
    if (frames.fromSpectra(filter.design(power, shift.value))) {
        frames.addFrames();
        samplesSinceFrame = 0;
    } else {
        // Dropping the output and setting the counter to a full frame brings back the dry signal
        // at once. The filter starts afresh too, because a bad value in its smoothed envelope
        // would live on through each crossfade.
        frames.dropPendingOutput();
        filter.reset();
        samplesSinceFrame = frameSize;
    }
}

bool FormantDsp::isNeutral() const noexcept {
    // Value and target must both be 0, or a glide that starts at 0 or passes through it would
    // count as no shift.
    return onRamp.restsAtZero() || mixRamp.restsAtZero() || (shift.value == 0.0 && shiftTarget == 0.0);
}

} // namespace tarnovela::dsp
