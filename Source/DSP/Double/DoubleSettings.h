#pragma once

namespace tarnovela::dsp {

struct DoubleSettings {
    bool on = false;
    float amount = 0.4f;    ///< 0..1: detune, level and drift of the copies.
    float width = 0.7f;     ///< 0..1
    float tightness = 0.7f; ///< 0..1: how closely the copies follow the voice.
};

} // namespace tarnovela::dsp
