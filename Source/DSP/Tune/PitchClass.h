#pragma once

#include <cstdint>

namespace tarnovela::dsp {

inline constexpr int pitchClassCount = 12;

/// A set of pitch classes: bit k stands for the note k semitones above C.
using PitchClassMask = std::uint16_t;
inline constexpr PitchClassMask allPitchClasses = 0xFFF;

/// 0..11, also for a negative note.
constexpr int pitchClassOf(int note) noexcept { return (note % pitchClassCount + pitchClassCount) % pitchClassCount; }

constexpr PitchClassMask maskOf(int note) noexcept { return static_cast<PitchClassMask>(1 << pitchClassOf(note)); }
constexpr bool hasNote(PitchClassMask mask, int note) noexcept { return (mask & maskOf(note)) != 0; }

} // namespace tarnovela::dsp
