#pragma once

#include "DSP/Tune/PitchClass.h"

namespace tarnovela::dsp {

/// What the tracker needs of `TuneSettings`, with key and scale resolved into a mask.
struct PitchTrackerSettings {
    PitchClassMask allowedMask = allPitchClasses;
    PitchClassMask bypassMask = 0;
    bool midiNotes = false;
    bool midiPlayedOctave = false;
    float amount = 1.0f;
    float retuneMs = 20.0f;
    float humanize = 0.0f;
    float flexCents = 0.0f;
    float tracking = 0.5f;
    int voice = 1;
    float referenceHz = 440.0f;
    bool live = false;
};

} // namespace tarnovela::dsp
