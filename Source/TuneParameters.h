/*
 * Declares the pitch correction parameters as a compile-time table, together with the choice lists
 * for key, scale and voice. TuneParamRefs is built on that table, and the three functions add its
 * rows to a layout, bind references to a state and read them back as dsp::TuneSettings. The order
 * of the rows matters as well as their IDs, because the note switches are read by position.
 */
#pragma once

#include "DSP/Tune/TuneSettings.h"
#include "ParameterTable.h"

namespace tarnovela {

// The index of a key is its distance from C in semitones, the same numbering as in the
// "tune_note_" and "tune_byp_" rows.
constexpr ChoiceList makeTuneKeyChoices() { return {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"}; }
// The settings carry the index and not the text, so reordering this list changes what a stored
// index selects. "Custom" is the last entry, at index 13.
constexpr ChoiceList makeTuneScaleChoices() {
    return {"Chromatic",        "Major", "Minor",  "Harmonic Minor", "Melodic Minor", "Major Pentatonic",
            "Minor Pentatonic", "Blues", "Dorian", "Phrygian",       "Lydian",        "Mixolydian",
            "Locrian",          "Custom"};
}
constexpr ChoiceList makeTuneVoiceChoices() { return {"Soprano", "Alto/Tenor", "Low Male", "Instrument"}; }

// The rows "tune_note_0" to "tune_note_11" and "tune_byp_0" to "tune_byp_11" must each remain an
// unbroken run from C to B: pitchClassMask looks up the first and counts on from there, so a row
// put in between would shift the later bits. With the defaults the note mask is 4095, all twelve
// bits, and the bypass mask is 0.
inline constexpr std::array tuneParameters{
    boolRow("tune_on", "Tune On", false),
    choiceRow("tune_key", "Tune Key", makeTuneKeyChoices(), 0),
    choiceRow("tune_scale", "Tune Scale", makeTuneScaleChoices(), 0),
    percentRow("tune_amount", "Tune Amount", 100.0f),
    floatRow("tune_retune", "Tune Retune", {0.0f, 400.0f, 40.0f}, 20.0f, "ms"),
    percentRow("tune_humanize", "Tune Humanize", 0.0f),
    floatRow("tune_flex", "Tune Flex", {0.0f, 100.0f}, 0.0f, "ct"),
    floatRow("tune_formant", "Tune Formant", {-5.0f, 5.0f}, 0.0f, "st"),
    percentRow("tune_tracking", "Tune Tracking", 50.0f),
    choiceRow("tune_voice", "Tune Voice", makeTuneVoiceChoices(), 1),
    percentRow("tune_mix", "Tune Mix", 100.0f),
    choiceRow("tune_mode", "Tune Mode", {"Studio", "Live"}, 0),
    floatRow("tune_ref", "Tune Ref A4", {415.0f, 466.0f}, 440.0f, "Hz"),
    boolRow("tune_note_0", "Tune Note C", true),
    boolRow("tune_note_1", "Tune Note C#", true),
    boolRow("tune_note_2", "Tune Note D", true),
    boolRow("tune_note_3", "Tune Note D#", true),
    boolRow("tune_note_4", "Tune Note E", true),
    boolRow("tune_note_5", "Tune Note F", true),
    boolRow("tune_note_6", "Tune Note F#", true),
    boolRow("tune_note_7", "Tune Note G", true),
    boolRow("tune_note_8", "Tune Note G#", true),
    boolRow("tune_note_9", "Tune Note A", true),
    boolRow("tune_note_10", "Tune Note A#", true),
    boolRow("tune_note_11", "Tune Note B", true),
    choiceRow("tune_midi", "Tune MIDI", {"Off", "Notes"}, 0),
    choiceRow("tune_midi_oct", "Tune MIDI Octave", {"All Octaves", "As Played"}, 0),
    boolRow("tune_byp_0", "Tune Bypass C", false),
    boolRow("tune_byp_1", "Tune Bypass C#", false),
    boolRow("tune_byp_2", "Tune Bypass D", false),
    boolRow("tune_byp_3", "Tune Bypass D#", false),
    boolRow("tune_byp_4", "Tune Bypass E", false),
    boolRow("tune_byp_5", "Tune Bypass F", false),
    boolRow("tune_byp_6", "Tune Bypass F#", false),
    boolRow("tune_byp_7", "Tune Bypass G", false),
    boolRow("tune_byp_8", "Tune Bypass G#", false),
    boolRow("tune_byp_9", "Tune Bypass A", false),
    boolRow("tune_byp_10", "Tune Bypass A#", false),
    boolRow("tune_byp_11", "Tune Bypass B", false),
};

using TuneParamRefs = ParamRefs<tuneParameters>;

void addTuneParameters(ParameterLayout& layout);
void bindTuneParameters(TuneParamRefs& refs, const ParameterState& state);
// Expects refs that bindTuneParameters has connected to a state.
dsp::TuneSettings readTuneSettings(const TuneParamRefs& refs) noexcept;

} // namespace tarnovela
