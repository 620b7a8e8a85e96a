/*
 * Decides at which samples the pump is triggered. Notes are queued at absolute sample positions,
 * so that they can wait across blocks until the late audio reaches them, while syllables are found
 * by comparing a fast envelope of the filtered voice with a slow one. The block start must move on
 * only after a block's notes are pushed and taken, since both count from it.
 */
#include "DSP/Gate/PumpTriggers.h"

#include "DSP/OnePole.h"

namespace tarnovela::dsp {
namespace {

constexpr double bandCentreHz = 1000.0;
constexpr double bandQ = 0.5;
constexpr double attackSeconds = 0.0005;
constexpr double releaseSeconds = 0.01;
constexpr double slowSeconds = 0.05;
constexpr double retriggerSeconds = 0.06;
constexpr float quietestOnset = 0.0031622776f; ///< −50 dBFS.
constexpr float onsetLeap = 2.0f;

} // namespace

void TriggerQueue::clear() noexcept {
    readIndex = count = 0;
    blockStart = 0;
}

void TriggerQueue::push(int sampleOffset) noexcept {
    if (count == capacity) return;
    positions[(readIndex + count) % capacity] = blockStart + std::max(sampleOffset, 0);
    ++count;
}

int TriggerQueue::takeDue(int sampleOffset) noexcept {
    const int waiting = count;
    // Stops at the first note still to come, so notes must be pushed in order. With a block start
    // of 512, a note pushed at 30 waits at 542.
    for (; count > 0 && positions[readIndex] <= blockStart + sampleOffset; --count)
        readIndex = (readIndex + 1) % capacity;
    return waiting - count;
}

void OnsetDetector::prepare(double sampleRate) noexcept {
    *this = {};
    bandFilter.sampleRate = sampleRate;
    bandFilter.setFrequencyQ(bandCentreHz, bandQ);
    attackCoefficient = followCoefficient(attackSeconds, sampleRate);
    releaseCoefficient = followCoefficient(releaseSeconds, sampleRate);
    slowCoefficient = followCoefficient(slowSeconds, sampleRate);
    retriggerHold = roundToInt(retriggerSeconds * sampleRate);
}

bool OnsetDetector::isOnset(float mono) noexcept {
    followEnvelopes(mono);
    if (retriggerCountdown > 0) {
        --retriggerCountdown;
        return false;
    }

    const bool leaps = fastEnvelope > quietestOnset && fastEnvelope > onsetLeap * slowEnvelope;
    if (leaps) retriggerCountdown = retriggerHold;
    return leaps;
}

void OnsetDetector::followEnvelopes(float mono) noexcept {
    band = static_cast<float>(bandFilter.tick(mono, 0).normalisedBand);
    // Caught here, a NaN reaches neither envelope, where it would stay for good.
    if (!std::isfinite(band)) {
        bandFilter.reset();
        band = fastEnvelope = 0.0f;
    }

    const float level = std::abs(band);
    fastEnvelope += (level - fastEnvelope) * (level > fastEnvelope ? attackCoefficient : releaseCoefficient);
    slowEnvelope += (fastEnvelope - slowEnvelope) * slowCoefficient;
}

} // namespace tarnovela::dsp
