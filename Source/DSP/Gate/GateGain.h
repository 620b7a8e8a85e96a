#pragma once

#include "DSP/Gate/GateSettings.h"
#include "DSP/LookaheadSmoother.h"

#include <array>

namespace tarnovela::dsp {

/// Decides whether the gate is open. Hysteresis and a hold time keep it from chattering on a level near the threshold.
class GateLatch {
public:
    void configure(const GateSettings& settings, double sampleRate) noexcept;
    void reopen() noexcept {
        open = true;
        holdCounter = holdSamples;
    }
    void follow(float envelope) noexcept {
        if (envelope >= (open ? closeThreshold : openThreshold))
            reopen();
        else if (holdCounter > 0)
            --holdCounter;
        else
            open = false;
    }

    /// The target of each frame of a run: 0 dB while open, else minus its range.
    void follow(const float* envelopes, const float* rangesDb, float* targetsDb, int count) noexcept {
        // Copies in registers, which a store into the run could not be taken to change.
        GateLatch latch = *this;
        for (int i = 0; i < count; ++i) {
            latch.follow(envelopes[i]);
            targetsDb[i] = latch.open ? 0.0f : -rangesDb[i];
        }
        *this = latch;
    }

    bool isOpen() const noexcept { return open; }

private:
    float openThreshold = 0.0f;
    float closeThreshold = 0.0f;
    int holdSamples = 0;
    int holdCounter = 0;
    bool open = true;
};

/// Moves the gate's gain towards its target: exponentially up, and at a steady rate in decibels down.
class GateGain {
public:
    void prepare(int longestLookaheadSamples) { smoother.prepare(longestLookaheadSamples); }
    void setLookahead(int samples) noexcept { smoother.setLength(samples); }
    void configure(const GateSettings& settings, double sampleRate) noexcept;
    void reset() noexcept;
    static constexpr int maxRun = 64;
    using Run = std::array<float, maxRun>;

    /// The gains of a run of at most `maxRun` frames, towards a target of its own for each.
    void follow(const Run& targetsDb, Run& decibels, Run& linear, int count) noexcept;

private:
    LookaheadSmoother smoother;
    float attackCoefficient = 0.0f;
    float releaseStepDb = 0.0f;
    float gainDb = 0.0f;
    float smoothedDb = 0.0f;
    float smoothedGain = 1.0f;
};

} // namespace tarnovela::dsp
