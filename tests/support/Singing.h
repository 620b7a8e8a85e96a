#pragma once

#include "support/Measurements.h"

namespace tarnovela::test {

/// The frequency of a pitch on the MIDI scale, with A4 at 440 Hz, and the reverse.
double hzOfPitch(double pitch);
double pitchOfHz(double frequencyHz);

/// A steady sung vowel at −20 dB RMS: the harmonics of `fundamentalHz` through resonances at 600, 2000 and 3600 Hz.
Signal vowel(double fundamentalHz, double seconds, double sampleRate = testRate);

/// The pitch of a steady tone on the MIDI scale, to a small part of a cent. It shares nothing with the product's
/// tracker: the lowest strong partial of the spectrum is taken for the fundamental.
double measuredPitch(Samples signal, double sampleRate = testRate);

/// By how many semitones, up to six, the middle resonance of a `vowel` has moved.
double measuredFormantShift(Samples signal, double fundamentalHz, double sampleRate = testRate);

} // namespace tarnovela::test
