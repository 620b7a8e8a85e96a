#pragma once

#include "DSP/Svf.h"

#include <array>
#include <cstdint>

namespace tarnovela::dsp {

/// Note-ons that wait until the audio they were played against has come through the stages before the pump.
class TriggerQueue {
public:
    void clear() noexcept;

    /// Offsets count from the start of the current block. A full queue drops the note.
    void push(int sampleOffset) noexcept;

    /// Takes out every note up to the offset, and tells how many there were.
    int takeDue(int sampleOffset) noexcept;

    void finishBlock(int samples) noexcept { blockStart += samples; }

private:
    static constexpr int capacity = 256;

    std::array<std::int64_t, capacity> positions{};
    int readIndex = 0;
    int count = 0;
    std::int64_t blockStart = 0;
};

/// Finds the starts of syllables: moments at which the middle of the voice leaps above its recent level.
class OnsetDetector {
public:
    void prepare(double sampleRate) noexcept;
    bool isOnset(float mono) noexcept;

    /// What the detector heard last, for listening in.
    float lastBandSample() const noexcept { return band; }

private:
    void followEnvelopes(float mono) noexcept;

    SimpleSvf bandFilter;
    float band = 0.0f;
    float fastEnvelope = 0.0f, slowEnvelope = 0.0f;
    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f, slowCoefficient = 0.0f;
    int retriggerHold = 0, retriggerCountdown = 0;
};

} // namespace tarnovela::dsp
