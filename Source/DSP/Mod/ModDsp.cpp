/*
 * Turns modulation settings into LFO rates, delay times, filter frequencies and feedback, and
 * estimates how long the effect sounds after its input ends. The mappings keep no state, so equal
 * settings give equal results. The tail estimate reuses the same mappings to find the slowest
 * feedback loop, so a change to a delay, centre frequency or resonance also changes the reported
 * tail.
 */
#include "DSP/Mod/ModDsp.h"

#include "DSP/Decay.h"

namespace tarnovela::dsp {
namespace {

constexpr double fullDepthCents = 25.0;
constexpr double mostAddedResonance = 0.45;

/// The added resonance turns round within this much feedback below zero, rather than flipping.
constexpr double resonanceTurn = 0.025;

constexpr double filterRingSeconds = 0.05;
constexpr double longestTailSeconds = 5.0;

// The steepest slope of a unit-amplitude LFO, per cycle. A triangle covers −1 to 1 in half a
// cycle, hence 4; a sine peaks at 2π.
constexpr double steepestSlopePerCycle(LfoShape shape) noexcept {
    if (shape == LfoShape::triangle) return 4.0;
    return shape == LfoShape::optical ? 8.16209713905398 : twoPi;
}

struct FeedbackLoop {
    double gain, delaySeconds, ringSeconds;
};

/// The effect's loop where the sweep makes it longest.
FeedbackLoop slowestLoopOf(const ModSettings& settings, double sampleRate) noexcept {
    using M = ModMappings;
    const double resonance = std::abs(M::resonantFeedback(settings.feedback, settings.mix));
    if (settings.type == ModType::flanger) return {resonance, M::flangerDelaySeconds(settings.manual), 0.0};
    if (settings.type == ModType::phaser) {
        // The bottom of the sweep is used because the delay and the ringing both grow as the
        // frequency falls.
        const double lowestHz = M::phaserCentreHz(settings.manual) * std::exp2(-M::phaserSweepOctaves * settings.depth);
        const double omega = twoPi * std::max(M::lowestPhaserHz, lowestHz);
        const int notches = std::clamp(settings.notches, 1, M::maxNotches);
        return {resonance, 1.0 / std::max(sampleRate, 1.0) + 2.4 * notches / omega, 8.28 * notches / omega};
    }
    const double reachSeconds = settings.ensemble ? 0.0035 : 0.006;
    return {std::abs(settings.feedback) * 0.5, M::chorusBaseSeconds(settings.manual, settings.ensemble) + reachSeconds,
            0.0};
}

} // namespace

double ModMappings::periodBeats(int division) noexcept { return rowAt(divisionBeats, division); }

double ModMappings::lfoRateHz(const ModSettings& settings, double bpm) noexcept {
    // At 120 bpm, a period of 2 beats gives 120 / (60 · 2) = 1 Hz.
    const double rateHz =
        settings.sync ? std::clamp(bpm, 10.0, 999.0) / (60.0 * periodBeats(settings.division)) : settings.rateHz;
    return std::clamp(rateHz, 0.01, 20.0);
}

double ModMappings::chorusBaseSeconds(double manual, bool ensemble) noexcept {
    return 0.007 * clampToUnit(manual) + (ensemble ? 0.010 : 0.007);
}

double ModMappings::chorusDepthCap(double manual, bool ensemble) noexcept {
    // The sweep may not take the delay below the shortest one allowed; without headroom the depth
    // is zero.
    const double headroomSeconds = chorusBaseSeconds(manual, ensemble) - shortestChorusSeconds;
    return std::max(0.0, std::min(ensemble ? 0.0035 : 0.004, headroomSeconds));
}

double ModMappings::chorusDepthSeconds(const ModSettings& settings, double rateHz) noexcept {
    // Pitch shift follows the slope of the delay, so depth shrinks as the rate rises. Full depth
    // is 25 cents, a speed change of about 0.0145: a sine at 1 Hz needs about 2.3 ms, at 2 Hz half
    // that.
    const double speedChange = std::exp2(clampToUnit(settings.depth) * fullDepthCents / 1200.0) - 1.0;
    return std::min(chorusDepthCap(settings.manual, settings.ensemble),
                    speedChange / (std::max(rateHz, 0.001) * steepestSlopePerCycle(settings.shape)));
}

// Exponential, from 0.5 ms at 0 to 10 ms at 1, with about 2.2 ms halfway.
double ModMappings::flangerDelaySeconds(double manual) noexcept { return 0.0005 * std::pow(20.0, clampToUnit(manual)); }

double ModMappings::phaserCentreHz(double manual) noexcept { return 150.0 * std::pow(40.0, clampToUnit(manual)); }

double ModMappings::toneCutoffHz(double tone, double sampleRate) noexcept {
    return std::min(0.49 * sampleRate, 20000.0 * std::pow(0.1, clampToUnit(tone)));
}

double ModMappings::resonantFeedback(double feedback, double mix) noexcept {
    // Feedback of 0 counts as positive; the direction passes through zero at −0.025 and is fully
    // negative from −0.05 down. Resonance is added only above half mix: at 0.75 it is 0.225.
    const double direction = std::clamp((feedback + resonanceTurn) / resonanceTurn, -1.0, 1.0);
    const double added = direction * mostAddedResonance * std::max(0.0, 2.0 * mix - 1.0);
    return std::clamp(feedback + added, -largestFeedback, largestFeedback);
}

double ModMappings::tailSeconds(const ModSettings& settings, double sampleRate) noexcept {
    if (!settings.on || settings.mix <= 0.0f) return 0.0;

    const FeedbackLoop loop = slowestLoopOf(settings, sampleRate);
    // The gain is limited here too, since the chorus loop does not pass through the clamp in the
    // resonance mapping.
    const double echoSeconds = echoTailSeconds(std::min(loop.gain, largestFeedback), loop.delaySeconds);
    return std::min(echoSeconds + loop.ringSeconds + filterRingSeconds, longestTailSeconds);
}

} // namespace tarnovela::dsp
