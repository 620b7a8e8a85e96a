#pragma once

#include "DSP/Lfo.h"
#include "DSP/Math.h"
#include "DSP/Mod/ModSettings.h"

#include <array>

namespace tarnovela::dsp {

/// −1..1 at a phase in cycles, given the sine there. All three shapes peak at a quarter of the cycle. `Phase` may be
/// a vector of phases.
template <typename Phase> Phase lfoShape(LfoShape shape, Phase phase, Phase sine) noexcept {
    using std::abs, std::floor;
    if (shape == LfoShape::triangle) return 1.0 - 4.0 * abs(phase + 0.25 - floor(phase + 0.25) - 0.5);
    if (shape != LfoShape::optical) return sine;

    const Phase light = (sine + 1.0) / 2.0;
    return 2.0 * light * light - 1.0;
}

template <typename Phase> Phase lfoShape(LfoShape shape, Phase phase) noexcept {
    return lfoShape(shape, phase, shape == LfoShape::triangle ? Phase(0.0) : sineOfCycles(phase));
}

/// What the modulation's controls mean in seconds and hertz.
struct ModMappings {
    /// The synced LFO's period in quarter notes, from 1/16 to 8/1.
    static constexpr std::array divisionBeats{0.25, 1.0 / 3.0, 0.5, 0.75, 2.0 / 3.0, 1.0, 1.5,
                                              2.0,  3.0,       4.0, 8.0,  16.0,      32.0};

    static constexpr double shortestChorusSeconds = 0.005;
    static constexpr double largestFeedback = 0.9;
    static constexpr double lowestPhaserHz = 20.0;
    static constexpr double phaserSweepOctaves = 3.0;
    static constexpr int maxNotches = 6;

    static double periodBeats(int division) noexcept;
    static double lfoRateHz(const ModSettings& settings, double bpm) noexcept;
    static double chorusBaseSeconds(double manual, bool ensemble) noexcept;
    static double chorusDepthCap(double manual, bool ensemble) noexcept;

    /// The swing that bends the pitch by 25 cents at full depth, so that Rate does not change how detuned it sounds.
    static double chorusDepthSeconds(const ModSettings& settings, double rateHz) noexcept;

    static double flangerDelaySeconds(double manual) noexcept;
    static double phaserCentreHz(double manual) noexcept;
    static double toneCutoffHz(double tone, double sampleRate) noexcept;

    /// Flanger and phaser have their deepest notches at half mix; the rest of the knob adds resonance.
    static double resonantFeedback(double feedback, double mix) noexcept;

    static double tailSeconds(const ModSettings& settings, double sampleRate) noexcept;
};

} // namespace tarnovela::dsp
