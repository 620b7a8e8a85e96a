#pragma once

#include "DSP/OnePole.h"
#include "DSP/Tune/PitchTracker.h"
#include "DSP/Tune/Shifting.h"
#include "DSP/Tune/TuneInput.h"

namespace tarnovela::dsp {

/// The shifter of Live mode. A read head runs close behind the input at the corrected speed; when it comes too near
/// or falls too far back, it crossfades to the same point of a neighbouring period.
class SpliceShifter {
public:
    static int latencyFor(double sampleRate) noexcept;

    SpliceShifter() noexcept { prepare(defaultSampleRate); }

    void prepare(double rate) noexcept;
    void reset() noexcept;
    void process(const TuneInput& input, const PitchTracker& tracker, ChannelSamples wet) noexcept;

private:
    /// A crossfade to a second head.
    struct Splice {
        struct Gains {
            float outgoing, incoming;
        };

        bool isRunning() const noexcept { return counter < length; }
        Gains nextGains() noexcept;

        double target = 0.0; ///< The position of the incoming head.
        int length = 0;
        bool equalPower = false; ///< For noise, where the two heads have nothing in common.
        int counter = 0;
    };

    Splice scheduleSplice(const TuneInput& input, const PitchTracker& tracker, double ratio) const noexcept;
    Splice recentringSplice(double lag) const noexcept;
    Splice periodSplice(const SampleRing& ring, double lag, double period, double ratio) const noexcept;
    double crossfadeSamples(double period, double ratio) const noexcept;

    static double findSpliceOffset(const SampleRing& ring, double position, int direction, double minOffset,
                                   double maxOffset, double period) noexcept;

    double sampleRate = defaultSampleRate;
    int guard = 0; ///< The least distance from the newest sample.
    int latency = 0;

    OnePole smoothedCorrection;
    double readPosition = 0.0;
    Splice splice;
    bool started = false;
};

} // namespace tarnovela::dsp
