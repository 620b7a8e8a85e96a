#pragma once

#include <cstdint>

namespace tarnovela::dsp {

/// In the masks, bit k stands for pitch class k, and 0 is C.
struct TuneSettings {
    static constexpr int studioMode = 0, liveMode = 1;
    static constexpr int midiOff = 0, midiNotes = 1;

    bool on = false;
    int key = 0;   ///< A pitch class.
    int scale = 0; ///< An index into `TuneScales`.
    std::uint16_t customMask = 0xFFF;
    std::uint16_t bypassMask = 0; ///< Notes that may be sung but are left as they are.
    int midiMode = midiOff;
    bool midiPlayedOctave = false; ///< Aim at the held notes themselves, not at their pitch classes.
    float amount = 1.0f;           ///< 0..1
    float retuneMs = 20.0f;
    float humanize = 0.0f; ///< 0..1
    float flexCents = 0.0f;
    float formantSemitones = 0.0f;
    float tracking = 0.5f; ///< 0..1; the higher, the rougher a sound may be and still count as sung.
    int voice = 1;         ///< Soprano, alto or tenor, low male, instrument.
    float mix = 1.0f;      ///< 0..1
    int mode = studioMode;
    float referenceHz = 440.0f; ///< The frequency of A4.
};

} // namespace tarnovela::dsp
