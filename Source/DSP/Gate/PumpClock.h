#pragma once

#include "DSP/HostPosition.h"
#include "DSP/Math.h"

namespace tarnovela::dsp {

/// Where the pump is in its cycle (0..1): locked to the song while the host plays, and running on at the last known
/// tempo while it does not. Offsets count samples of the song from the start of the block.
class PumpClock {
public:
    void prepare(double rate) noexcept {
        sampleRate = rate;
        cyclePhase = 0.0;
    }

    void startBlock(const juce::AudioPlayHead* playHead, double cycleBeats) noexcept {
        host = readPlayHead(playHead, host.bpm);
        beatsPerCycle = cycleBeats;
        beatStep = beatsPerSample(host.bpm, sampleRate);
        cycleStep = beatStep / beatsPerCycle;
    }

    /// Moves on by `samples`, which in a playing song means to `songOffset`.
    void advance(int samples, int songOffset) noexcept {
        cyclePhase = frac(host.playingPpq ? (songOffset * beatStep + *host.playingPpq) / beatsPerCycle
                                          : samples * cycleStep + cyclePhase);
    }

    double phase() const noexcept { return cyclePhase; }
    double cyclesPerSample() const noexcept { return cycleStep; }
    double bpm() const noexcept { return host.bpm; }

private:
    double sampleRate = defaultSampleRate;
    HostPosition host;
    double beatsPerCycle = 1.0;
    double beatStep = 0.0;
    double cycleStep = 0.0;
    double cyclePhase = 0.0;
};

} // namespace tarnovela::dsp
