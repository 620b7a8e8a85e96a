#pragma once

#include "DSP/ControlClock.h"
#include "DSP/DelayLine.h"
#include "DSP/Random.h"

namespace tarnovela::dsp {

using DoubleClock = ControlClock<32>;

/// A control that is aimed once per tick of the doubler's clock and walks there in a straight line.
struct SteppedControl {
    void aimAt(double target) noexcept { step = (target - value) / DoubleClock::intervalSamples; }
    double next() noexcept { return value += step; }

    double value = 0.0;
    double step = 0.0;
};

/// Wanders within −1..1 as a singer's timing does: it heads for a random value, and after a random while for another.
class DriftNoise {
public:
    struct Pace {
        double shortestSeconds, longestSeconds, approachSeconds;
    };

    void prepare(std::uint32_t seed, Pace pace, double ticksPerSecond) noexcept;
    void reset() noexcept;
    double next() noexcept;

private:
    Random random;
    OnePole glide;
    double target = 0.0;
    int shortestTicks = 1, longestTicks = 1;
    int countdown = 0;
};

/// Detunes by reading a ring slightly too fast or too slowly. Whenever the read position leaves its range it jumps
/// back, by whole periods of the voice if it finds any.
class SplicingReader {
public:
    void prepare(double sampleRate) noexcept;
    void reset() noexcept;
    void setDetune(double cents) noexcept { readRate = 1.0 - std::exp2(cents / 1200.0); }

    /// Reads `position()` samples further back than `delaySamples`.
    double next(const DelayLine& ring, double delaySamples) noexcept;
    double position() const noexcept { return readPosition; }

private:
    void splice(const DelayLine& ring, double delaySamples) noexcept;
    double correlationAt(const DelayLine& ring, int centre, int offset) const noexcept;
    double readBothSides(const DelayLine& ring, double delaySamples) noexcept;

    double range = 0.0;
    int shortestLag = 1, longestLag = 1, searchStep = 1;
    int crossfadeLength = 16, correlationWindow = 32;

    double readPosition = 0.0, readRate = 0.0;
    double spliceTarget = 0.0;
    int spliceCounter = 0;
    bool splicing = false, uncorrelated = false;
};

/// One copy of the voice, with a timing, pitch, level and tone of its own.
class DoubleVoice {
public:
    /// What the copy drifts around.
    struct Aim {
        double delayMs, driftDepthMs, delaySlew;
        double detuneCents;
        double levelDb, gain;
    };

    void prepare(double rate, std::uint32_t seed, double tiltDb) noexcept;
    void reset() noexcept;

    /// Call at every tick of the doubler's clock.
    void update(const Aim& aim) noexcept;

    /// `ring` already holds the current sample.
    float process(const DelayLine& ring) noexcept;

    double delayMs() const noexcept { return (driftDelay.value + reader.position()) * 1000.0 / sampleRate; }
    double detuneCents() const noexcept { return detune; }

private:
    void updateDelay(const Aim& aim) noexcept;

    double sampleRate = defaultSampleRate;
    double tiltBaseDb = 0.0;
    DriftNoise delayDrift, levelDrift, toneDrift, detuneDrift;
    SplicingReader reader;
    FirstOrderFilter bandSplit;
    SteppedControl driftDelay, gain, lowBandGain, highBandGain;
    double detune = 0.0;
    bool delaySet = false;
};

} // namespace tarnovela::dsp
