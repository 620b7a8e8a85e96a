#pragma once

#include "DSP/Tune/NoteChoice.h"
#include "DSP/Tune/PitchTrackerSettings.h"

namespace tarnovela::dsp {

/// Chooses the note that the singer is aiming at, and moves a correction towards it.
struct NoteCorrector {
    /// One finding of the tracker.
    struct Step {
        float pitch;   ///< In semitones on the MIDI scale.
        float seconds; ///< Since the one before.
        bool legato;   ///< The voice has gone on, or paused too briefly to start a new phrase.
    };

    void follow(const Step& step, const PitchTrackerSettings& settings, const HeldNotes& held) noexcept;

    int currentNote = noNote;
    float correction = 0.0f; ///< In semitones.
    float flexWeight = 1.0f;
    float timeOnNote = 0.0f; ///< In seconds.
};

} // namespace tarnovela::dsp
