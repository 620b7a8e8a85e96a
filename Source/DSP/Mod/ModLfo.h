#pragma once

#include "DSP/HostPosition.h"
#include "DSP/Lfo.h"
#include "DSP/Mod/Crossfaded.h"
#include "DSP/Mod/ModDsp.h"
#include "DSP/Remembered.h"

#include <utility>

namespace tarnovela::dsp {

/// The sines and cosines of 2π times a pair of phase offsets, kept by each user of offsets, which seldom move. A
/// NaN stands for offsets not yet seen.
struct PhaseTurn {
    Double2 offsets = std::numeric_limits<double>::quiet_NaN();
    Double2 sine = 0.0, cosine = 1.0;
};

/// The one LFO behind chorus, flanger and phaser. It runs free, or holds on to the host's beat.
class ModLfo {
public:
    void prepare(double rate) noexcept;
    void unlock() noexcept { locked = false; }

    /// Call at the start of each block.
    void syncToHost(const ModSettings& settings, const HostPosition& host, int numSamples) noexcept;

    void advance(double rateHz, int sampleInBlock) noexcept;

    double phase() const noexcept { return present.phase; }

    /// Where the LFO would stand had it not jumped. Of use while `glide` runs.
    double oldPhase() const noexcept { return abandoned.phase; }

    /// `atPhase` may be a vector of phases.
    template <typename Phase> Phase valueAt(Phase atPhase) const noexcept {
        return shape.blend([atPhase](LfoShape each) { return lfoShape(each, atPhase); });
    }

    /// The same at the present phase plus `offsets`, from the sine and cosine there, which the LFO keeps turning.
    Double2 valueAhead(Double2 offsets, PhaseTurn& turn) const noexcept;

    Crossfaded<LfoShape> shape;
    Fade glide; ///< From the old phase to the new one, after a jump.

private:
    double errorAt(double ppq) const noexcept;
    void realign() noexcept;
    void turnBy(double cycles, bool wrapped) noexcept;
    void lookAgain() noexcept;

    double sampleRate = defaultSampleRate;
    double secondsPerSample = 1.0 / defaultSampleRate;
    Phasor present, abandoned;

    /// sin and cos of 2π · the present phase: turned on at each sample, and worked out afresh when the phase wraps and
    /// at least every `turnsBetweenLooks` samples, so that no rounding builds up.
    double presentSine = 0.0, presentCosine = 1.0;
    int turnsLeft = 0;
    Remembered<std::pair<double, double>> turnFor; ///< The sine and cosine of a step.

    bool locked = false;
    double anchorPpq = 0.0, predictedPpq = 0.0;
    double ppqPerSample = 0.0, periodBeats = 4.0;
};

/// The LFO turns by at most 20.4 Hz / sampleRate in a sample, a small angle for which the Taylor series of sine and
/// cosine to the 8th power leave less than 1e-20.
inline void ModLfo::turnBy(double cycles, bool wrapped) noexcept {
    if (wrapped || --turnsLeft <= 0) return lookAgain();
    const auto [sine, cosine] = turnFor(cycles, [](double step) {
        const double angle = twoPi * step, squared = angle * angle;
        return std::pair{
            angle * (1.0 - squared * (1.0 / 6.0) * (1.0 - squared * (1.0 / 20.0) * (1.0 - squared * (1.0 / 42.0)))),
            1.0 - squared * 0.5 *
                      (1.0 - squared * (1.0 / 12.0) * (1.0 - squared * (1.0 / 30.0) * (1.0 - squared * (1.0 / 56.0))))};
    });
    const double turnedSine = presentSine * cosine + presentCosine * sine;
    presentCosine = presentCosine * cosine - presentSine * sine;
    presentSine = turnedSine;
}

inline Double2 ModLfo::valueAhead(Double2 offsets, PhaseTurn& turn) const noexcept {
    if (xsimd::any(offsets != turn.offsets)) turn = {offsets, sineOfCycles(offsets), sineOfCycles(offsets + 0.25)};
    const Double2 sine = presentSine * turn.cosine + presentCosine * turn.sine;
    const Double2 phases = present.phase + offsets;
    return shape.blend([&](LfoShape each) { return lfoShape(each, phases, sine); });
}

} // namespace tarnovela::dsp
