/*
 * Counts the presses of each MIDI note and turns the counts into a set of held notes, which can be
 * handed to another thread as two words of 64 bits.
 */
#include "DSP/Tune/HeldNotes.h"

#include <limits>

namespace tarnovela::dsp {
namespace {

constexpr int statusBits = 0xF0, dataBits = 0x7F;
constexpr int noteOff = 0x80, noteOn = 0x90, controlChange = 0xB0;
constexpr int allSoundOff = 120, allNotesOff = 123;

// Builds the set from nothing through add, which keeps the bits, the mask and the count in step.
template <typename IsHeld> HeldNotes notesWhere(IsHeld isHeld) noexcept {
    HeldNotes held;
    for (int note = 0; note < midiNoteCount; ++note)
        if (isHeld(note)) held.add(note);
    return held;
}

} // namespace

void HeldNotes::add(int note) noexcept {
    // Note 69 is bit 5 of word 1. The index is not checked, so the note must lie in 0..127.
    words[note / notesPerWord] |= std::uint64_t{1} << (note % notesPerWord);
    pitchClassMask |= maskOf(note);
    ++count;
}

void PublishedNotes::store(const HeldNotes& held) noexcept {
    lower.store(held.words[0]);
    upper.store(held.words[1]);
}

HeldNotes PublishedNotes::load() const noexcept {
    // Only the bits are published, so the mask and the count are worked out again here.
    const HeldNotes bits{.words = {lower.load(), upper.load()}};
    return notesWhere([&](int note) { return bits.contains(note); });
}

bool NoteCounter::apply(const std::uint8_t* data, int size) noexcept {
    if (size < 3) return false;

    const int status = data[0] & statusBits;
    if (status == controlChange && (data[1] == allSoundOff || data[1] == allNotesOff)) {
        reset();
        return true;
    }
    if (status != noteOn && status != noteOff) return false;

    std::uint8_t& count = noteCounts[data[1] & dataBits];
    // A note-on with velocity 0 is a release.
    const bool struck = status == noteOn && (data[2] & dataBits) > 0;
    // The count stops at 255 rather than wrapping to 0, and a note-off without a press leaves it
    // at 0.
    if (struck && count < std::numeric_limits<std::uint8_t>::max()) ++count;
    if (!struck && count > 0) --count;
    return true;
}

HeldNotes NoteCounter::held() const noexcept {
    return notesWhere([this](int note) { return noteCounts[note] > 0; });
}

} // namespace tarnovela::dsp
