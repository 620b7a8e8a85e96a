/*
 * Searches a range of notes for the nearest permitted one, then lets the current note keep its
 * place if it is still permitted and almost as near.
 */
#include "DSP/Tune/NoteChoice.h"

#include "DSP/Math.h"

namespace tarnovela::dsp {
namespace {

constexpr float longestStickSemitones = 1.5f;

float distance(float pitch, int note) noexcept { return std::abs(pitch - static_cast<float>(note)); }

template <typename IsCandidate>
int nearestNote(float pitch, int lowest, int highest, IsCandidate isCandidate) noexcept {
    // Stays if no note qualifies. The search runs upwards and replaces only on a shorter distance,
    // which is why the lower note wins a tie.
    int nearest = noNote;
    float shortest = 1e9f;
    for (int note = lowest; note <= highest; ++note) {
        if (isCandidate(note) && distance(pitch, note) < shortest) {
            shortest = distance(pitch, note);
            nearest = note;
        }
    }
    return nearest;
}

// With 60 current, 61 nearest and a hysteresis of 0.1, a pitch of 60.54 stays, as 0.54 is within
// 0.46 + 0.1, while 60.56 moves on.
bool isNearEnough(float pitch, int current, int nearest, float hysteresis) noexcept {
    return nearest >= 0 && current >= 0 && distance(pitch, current) <= distance(pitch, nearest) + hysteresis;
}

} // namespace

int nearestAllowedNote(float pitch, PitchClassMask mask) noexcept {
    // Six semitones each way reach every pitch class, so only an empty mask gives noNote.
    constexpr int halfOctave = pitchClassCount / 2;
    const int rounded = roundToInt(pitch);
    return nearestNote(pitch, rounded - halfOctave, rounded + halfOctave,
                       [mask](int note) { return hasNote(mask, note); });
}

int stickyAllowedNote(float pitch, PitchClassMask mask, int current, float hysteresis) noexcept {
    const int nearest = nearestAllowedNote(pitch, mask);
    // For hasNote, noNote counts as pitch class 11 and may pass; isNearEnough then turns it away
    // for being negative.
    const bool mayStay = hasNote(mask, current) && distance(pitch, current) <= longestStickSemitones;
    return mayStay && isNearEnough(pitch, current, nearest, hysteresis) ? current : nearest;
}

int nearestHeldNote(float pitch, const HeldNotes& held, int current, float hysteresis) noexcept {
    const int nearest = nearestNote(pitch, 0, midiNoteCount - 1, [&held](int note) { return held.contains(note); });
    return held.contains(current) && isNearEnough(pitch, current, nearest, hysteresis) ? current : nearest;
}

} // namespace tarnovela::dsp
