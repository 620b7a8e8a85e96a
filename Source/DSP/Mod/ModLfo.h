#pragma once

#include "DSP/HostPosition.h"
#include "DSP/Lfo.h"
#include "DSP/Mod/Crossfaded.h"
#include "DSP/Mod/ModDsp.h"

namespace tarnovela::dsp {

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

    Crossfaded<LfoShape> shape;
    Fade glide; ///< From the old phase to the new one, after a jump.

private:
    double errorAt(double ppq) const noexcept;
    void realign() noexcept;

    double sampleRate = defaultSampleRate;
    Phasor present, abandoned;

    bool locked = false;
    double anchorPpq = 0.0, predictedPpq = 0.0;
    double ppqPerSample = 0.0, periodBeats = 4.0;
};

} // namespace tarnovela::dsp
