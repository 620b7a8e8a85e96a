#pragma once

#include "DSP/Published.h"
#include "DSP/Tune/PitchClass.h"

#include <array>
#include <cstdint>

namespace tarnovela::dsp {

inline constexpr int midiNoteCount = 128;

/// The MIDI notes that are down.
struct HeldNotes {
    static constexpr int notesPerWord = 64;

    bool contains(int note) const noexcept {
        return note >= 0 && note < midiNoteCount && (words[note / notesPerWord] >> (note % notesPerWord) & 1) != 0;
    }

    /// `note` must not be held yet.
    void add(int note) noexcept;

    std::array<std::uint64_t, midiNoteCount / notesPerWord> words{};
    PitchClassMask pitchClassMask = 0;
    int count = 0;
};

/// The held notes as the editor sees them. One half of the keyboard may be an event behind the other.
class PublishedNotes {
public:
    void store(const HeldNotes& held) noexcept;
    HeldNotes load() const noexcept;

private:
    Published<std::uint64_t> lower, upper;
};

/// Follows a MIDI stream, all channels as one. A note struck several times needs as many note-offs.
class NoteCounter {
public:
    void reset() noexcept { noteCounts = {}; }

    /// False when the message does not concern held notes.
    bool apply(const std::uint8_t* data, int size) noexcept;
    HeldNotes held() const noexcept;

private:
    std::array<std::uint8_t, midiNoteCount> noteCounts{};
};

} // namespace tarnovela::dsp
