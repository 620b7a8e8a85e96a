/*
 * Works out when the gate opens and how its gain gets there. For each frame `follow` first moves
 * `gainDb` towards the target, then smooths the run and converts it to linear gain. Both
 * `configure` methods must have run before their `follow`, and state carries over from run to run.
 */
#include "DSP/Gate/GateGain.h"

#include "DSP/Math.h"

#include <utility>

namespace tarnovela::dsp {
namespace {

/// The attack time ends this close to open.
constexpr double attackResidueDb = 0.5;

float snappedTo(float targetDb, float db) noexcept {
    constexpr float inaudibleDb = 0.001f;
    return std::abs(db - targetDb) < inaudibleDb ? targetDb : db;
}

} // namespace

void GateLatch::configure(const GateSettings& settings, double sampleRate) noexcept {
    openThreshold = dbToGain(settings.thresholdDb);
    // At -40 dB with 3 dB of hysteresis, the gate opens at 0.01 and stays open down to about
    // 0.0071.
    closeThreshold = dbToGain(settings.thresholdDb - settings.hysteresisDb);
    holdSamples = roundToInt(msToSamples(settings.holdMs, sampleRate));
}

void GateGain::configure(const GateSettings& settings, double sampleRate) noexcept {
    // At least 1 dB, so that a range of 0 does not divide by zero and the attack coefficient stays
    // below 1.
    const double spanDb = std::max(1.0f, settings.rangeDb);
    const double attackSamples = std::max(1.0, msToSamples(settings.attackMs, sampleRate));
    const double releaseSamples = std::max(1.0, msToSamples(settings.releaseMs, sampleRate));
    // For 20 dB in 48 samples this is the 48th root of 0.025, about 0.926.
    attackCoefficient = static_cast<float>(std::pow(attackResidueDb / spanDb, 1.0 / attackSamples));
    releaseStepDb = static_cast<float>(spanDb / releaseSamples);
}

// `smoothedGain` must match `smoothedDb`, since `follow` recomputes it only when the decibels
// change.
void GateGain::reset() noexcept {
    gainDb = smoothedDb = 0.0f;
    smoothedGain = 1.0f;
    smoother.reset(0.0f);
}

void GateGain::follow(const Run& targetsDb, Run& decibels, Run& linear, int count) noexcept {
    Run unsmoothed;
    for (int i = 0; i < count; ++i) {
        const float targetDb = targetsDb[i];
        // Upwards the distance shrinks by a constant factor; downwards the step is constant, and
        // the maximum stops it at the target.
        gainDb = snappedTo(targetDb, targetDb > gainDb ? (gainDb - targetDb) * attackCoefficient + targetDb
                                                       : std::max(targetDb, gainDb - releaseStepDb));
        unsmoothed[i] = gainDb;
    }

    smoother.process(unsmoothed.data(), decibels.data(), count);
    // Copies in registers, which a store into the run could not be taken to change.
    float lastDb = smoothedDb, lastGain = smoothedGain;
    for (int i = 0; i < count; ++i) {
        // Exact values at rest let the comparison below skip the exponential.
        const float db = snappedTo(targetsDb[i], snappedTo(0.0f, decibels[i]));
        // An exponential only where the gain moves.
        if (db != std::exchange(lastDb, db)) lastGain = dbToGain(db);
        decibels[i] = db;
        linear[i] = lastGain;
    }
    smoothedDb = lastDb;
    smoothedGain = lastGain;
}

} // namespace tarnovela::dsp
