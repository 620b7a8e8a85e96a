#pragma once

namespace tarnovela::dsp {

struct DeEssSettings {
    static constexpr int bellMode = 0, highBandMode = 1, fullMode = 2, modeCount = 3;

    bool on = false;
    int mode = fullMode;
    float freqHz = 5000.0f;
    float reductionDb = 10.0f;
    float width = 0.5f;
    float thresholdDb = -6.0f; ///< Relative to the level of the whole signal.
    float releaseMs = 30.0f;
};

} // namespace tarnovela::dsp
