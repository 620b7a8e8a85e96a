/*
 * Holds plain equaliser values: a low cut and four bands, the bands all starting at 0 dB but at
 * different frequencies.
 */
#pragma once

namespace tarnovela::dsp {

struct EqBandSettings {
    float gainDb;
    float freqHz;
    float q;
};

struct EqSettings {
    bool on = true;
    float lowCutHz = 20.0f;
    float lowCutResonanceDb = 0.0f;
    EqBandSettings low{0.0f, 150.0f, 0.70710677f};
    EqBandSettings mid{0.0f, 1000.0f, 1.0f};
    EqBandSettings high{0.0f, 4000.0f, 0.70710677f};
    EqBandSettings air{0.0f, 12000.0f, 0.5f};
};

} // namespace tarnovela::dsp
