#pragma once

#include "DSP/Tune/PitchClass.h"

#include <array>

namespace tarnovela::dsp {

/// The scales in the order of the parameter's choices.
struct TuneScales {
    /// Bit k stands for the note k semitones above the key.
    static constexpr std::array<PitchClassMask, 13> masks{
        0xFFF, // chromatic
        0xAB5, // major
        0x5AD, // minor
        0x9AD, // harmonic minor
        0xAAD, // melodic minor
        0x295, // major pentatonic
        0x4A9, // minor pentatonic
        0x4E9, // blues
        0x6AD, // dorian
        0x5AB, // phrygian
        0xAD5, // lydian
        0x6B5, // mixolydian
        0x56B, // locrian
    };

    /// The last choice: the note buttons, which do not follow the key.
    static constexpr int custom = static_cast<int>(masks.size());

    static constexpr PitchClassMask allowedMask(int key, int scale, PitchClassMask customMask) noexcept {
        if (scale == custom) return customMask & allPitchClasses;

        PitchClassMask allowed = 0;
        for (int step = 0; step < pitchClassCount; ++step)
            if (hasNote(masks[scale], step)) allowed |= maskOf(key + step);
        return allowed;
    }
};

} // namespace tarnovela::dsp
