#pragma once

#include "DSP/AdaaTanh.h"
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

/// 2^y for −3 ≤ y ≤ 3, the phaser's sweep in octaves, as 8 · e^((y − 3) ln 2): the exponential that serves −60..0
/// costs a fraction of the library's.
inline Double2 exp2OfSweep(Double2 octaves) noexcept {
    constexpr double widest = 3.0;
    return std::exp2(widest) * adaa::expOfNegative((octaves - widest) * std::numbers::ln2);
}

/// tan θ for 0 ≤ θ ≤ 0.45π, as the quotient of the Taylor series of sine and cosine, cut where less than 1e-18 is left.
/// The library's tan has to serve any angle and costs several times as much.
inline Double2 tanOfAngle(Double2 angle) noexcept {
    constexpr auto taylor = [](int first) {
        std::array<double, 12> c{};
        double factorial = 1.0;
        for (int k = 1; k <= first; ++k) factorial *= k;
        for (std::size_t i = 0; i < c.size(); ++i) {
            c[i] = (i % 2 == 0 ? 1.0 : -1.0) / factorial;
            const auto n = static_cast<double>(first + 2 * i);
            factorial *= (n + 1.0) * (n + 2.0);
        }
        return c;
    };
    constexpr auto sineSeries = taylor(1), cosineSeries = taylor(0);
    const Double2 squared = angle * angle;
    return angle * adaa::polynomial(squared, sineSeries) / adaa::polynomial(squared, cosineSeries);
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
