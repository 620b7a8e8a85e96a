/*
 * Holds three controls that start switched off, unshifted and fully wet.
 */
#pragma once

namespace tarnovela::dsp {

struct FormantSettings {
    bool on = false;
    float shiftSemitones = 0.0f; ///< −12..12
    float mix = 1.0f;            ///< 0..1
};

} // namespace tarnovela::dsp
