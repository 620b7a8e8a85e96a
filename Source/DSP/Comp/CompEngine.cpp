/*
 * Compresses a buffer in place with one gain per frame for both channels. setSettings just leaves
 * a request; process picks it up once per block, works out whether the engine is active, and then
 * either passes the input untouched or multiplies it by a factor made from detector gain, makeup,
 * mix and the on/off fade. `levelDb` and `lastGain` are shared by both detectors, which lets one
 * take over from the other. Until setSampleRate has run, process does nothing.
 */
#include "DSP/Comp/CompEngine.h"

#include <utility>

namespace tarnovela::dsp {
namespace {

// With auto gain, threshold −30 and ratio 4 give −0.5 · (−30 + 7.5) = 11.25 dB.
float makeupGainOf(const CompSettings& settings) noexcept {
    return comp::gainOfDb(settings.autoGain ? comp::compAutoMakeupDb(settings.thresholdDb, settings.ratio)
                                            : settings.makeupDb);
}

} // namespace

void CompEngine::setSampleRate(double rate) {
    const double sampleRate = usableSampleRate(rate);
    classic.setSampleRate(sampleRate);
    modern.setSampleRate(sampleRate);
    prepareGlides(sampleRate, onGain, makeupGain, mixAmount);
    inputMeter.prepare(sampleRate);
    outputMeter.prepare(sampleRate);
    applied = requested;
    prepared = true;
    prepare();
}

void CompEngine::prepare() noexcept {
    classic.configure(applied);
    modern.configure(applied);
    forgetSignal();
    onGain.setCurrentAndTargetValue(oneIf(applied.on));
    makeupGain.setCurrentAndTargetValue(makeupGainOf(applied));
    mixAmount.setCurrentAndTargetValue(applied.mix);
    active = applied.on;
    publishSilence();
}

void CompEngine::resetDetector(float gain) noexcept {
    lastGain = gain;
    classic.restartAt(gain);
    modern.restartAt(gain);
}

void CompEngine::forgetSignal() noexcept {
    modern.clearLevel();
    levelDb = comp::silenceDb;
    resetDetector(1.0f);
}

void CompEngine::publishSilence() noexcept {
    publishedGrDb.reset();
    publishedLevelDb.store(comp::silenceDb);
}

void CompEngine::process(juce::AudioBuffer<float>& buffer) noexcept {
    const Block block{buffer};
    if (!prepared || block.isEmpty()) return;

    inputMeter.update(buffer, block.numChannels);
    applySettings();
    // Stays active after switching off until the fade has ended.
    active = applied.on || onGain.isSmoothing();
    if (!active) {
        publishSilence();
        outputMeter.take(inputMeter.lastReading); // The input passes untouched.
        return;
    }
    compress(block);
    outputMeter.update(buffer, block.numChannels);
}

void CompEngine::applySettings() noexcept {
    const CompSettings previous = std::exchange(applied, requested);
    // `active` still tells of the previous block here. Switching on during a fade-out thus skips
    // the restart, and the fade turns round from where it is.
    if (applied.on && !active) {
        prepare();
        // prepare has put this at 1; starting from 0 fades the compressor in.
        onGain.setCurrentAndTargetValue(0.0f);
    } else if (applied != previous) {
        retune(previous);
    }
    onGain.setTargetValue(oneIf(applied.on));
    makeupGain.setTargetValue(makeupGainOf(applied));
    mixAmount.setTargetValue(clampToUnit(applied.mix));
}

void CompEngine::retune(const CompSettings& previous) noexcept {
    classic.configure(applied);
    modern.configure(applied);

    const bool curveChanged = applied.thresholdDb != previous.thresholdDb || applied.ratio != previous.ratio;
    if (applied.modern != previous.modern)
        changeMode();
    else if (applied.modern == 0 && curveChanged && levelDb > comp::silenceDb)
        classic.aimAt(levelDb, applied); // The knob is heard at once, and not only when the window ends.
}

/// The other detector takes over at the present gain and level, so that nothing jumps.
void CompEngine::changeMode() noexcept {
    // Classic then holds this gain until its first window ends.
    resetDetector(lastGain);
    if (applied.modern != 0)
        modern.assumeLevel(levelDb);
    else
        modern.clearFilter();
}

void CompEngine::compress(const Block& block) noexcept {
    float lowestGain = 1.0f;
    for (int i = 0; i < block.numSamples; ++i) {
        const float gain = nextGain(block.frame(i), block.numChannels);
        lowestGain = std::min(lowestGain, gain);

        // The ramps step once per frame, outside the channel loop, so both channels get the same
        // factor.
        const float wetShare = onGain.getNextValue() * mixAmount.getNextValue();
        const float factor = crossfade(1.0f, makeupGain.getNextValue() * gain, wetShare);
        for (int channel = 0; channel < block.numChannels; ++channel) block.at(channel, i) *= factor;
    }
    publishedGrDb.offer(comp::amplitudeToDb(lowestGain));
    publishedLevelDb.store(levelDb);
}

float CompEngine::nextGain(const Frame& input, int numChannels) noexcept {
    lastGain =
        applied.modern != 0 ? modern.next(input, numChannels, applied, levelDb) : classic.next(input, applied, levelDb);
    // In Classic, a bad sample shows in the level when its window ends. forgetSignal also sets
    // `lastGain` to 1, which is what this frame then gets.
    if (!std::isfinite(lastGain) || !std::isfinite(levelDb)) forgetSignal();
    return lastGain;
}

} // namespace tarnovela::dsp
