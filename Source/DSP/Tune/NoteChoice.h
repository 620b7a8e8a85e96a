#pragma once

#include "DSP/Tune/HeldNotes.h"

namespace tarnovela::dsp {

inline constexpr int noNote = -1;

/// The MIDI note nearest to `pitch` whose pitch class is in `mask`; the lower one wins a tie.
int nearestAllowedNote(float pitch, PitchClassMask mask) noexcept;

/// Keeps `current` until another note is nearer by more than `hysteresis` semitones, so that a voice halfway between
/// two notes does not warble.
int stickyAllowedNote(float pitch, PitchClassMask mask, int current, float hysteresis) noexcept;

/// The same among the held notes themselves, however far away they are.
int nearestHeldNote(float pitch, const HeldNotes& held, int current, float hysteresis) noexcept;

} // namespace tarnovela::dsp
