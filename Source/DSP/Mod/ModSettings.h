#pragma once

namespace tarnovela::dsp {

enum class ModType { chorus, flanger, phaser };
enum class LfoShape { sine, triangle, optical };

struct ModSettings {
    bool on = false;
    ModType type = ModType::chorus;
    float rateHz = 0.6f;
    bool sync = false;
    int division = 9;      ///< Index into `ModMappings::divisionBeats`.
    float depth = 0.4f;    ///< 0..1
    float mix = 0.444f;    ///< 0..1
    float feedback = 0.0f; ///< −0.9..0.9
    float manual = 0.5f;   ///< 0..1: the delay, or the phaser's centre, around which the LFO sweeps.
    float spread = 1.0f;   ///< 0..1: how far the right LFO runs apart from the left.
    float lowCutHz = 80.0f;
    float tone = 0.0f; ///< 0..1, from open to dark.
    LfoShape shape = LfoShape::sine;
    bool ensemble = false;
    int notches = 3; ///< 1..6
};

} // namespace tarnovela::dsp
