#pragma once

namespace tarnovela::dsp {

struct CompSettings {
    bool operator==(const CompSettings&) const = default;

    bool on = false;
    int modern = 0; ///< 0 is the Classic mode, 1 the Modern one.
    float thresholdDb = -30.0f;
    float ratio = 4.0f;       ///< 99.5 or more counts as infinite.
    float timeMs = 40.0f;     ///< Classic only: both attack and release.
    float attackMs = 10.0f;   ///< Modern only.
    float releaseMs = 120.0f; ///< Modern only.
    float kneeDb = 0.0f;      ///< Modern only.
    bool lofi = false;        ///< The gain moves in steps, each `lofiHoldMs` long.
    float lofiHoldMs = 5.33f;
    float makeupDb = 0.0f;
    bool autoGain = false; ///< Takes the place of `makeupDb`.
    float mix = 1.0f;
    float sidechainHpfHz = 20.0f; ///< Modern only.
};

} // namespace tarnovela::dsp
