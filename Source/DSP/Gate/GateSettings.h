/*
 * Holds the gate's settings as requested; `GateEngine::sanitise` clamps the numbers before the
 * detector, latch and gain use them.
 */
#pragma once

namespace tarnovela::dsp {

struct GateSettings {
    bool on = false;
    float thresholdDb = -40.0f;
    float rangeDb = 20.0f;
    float attackMs = 1.0f;
    float holdMs = 30.0f;
    float releaseMs = 100.0f;
    float hysteresisDb = 3.0f;
    float sidechainHpHz = 80.0f;
    float sidechainLpHz = 11000.0f;
    float lookaheadMs = 2.0f;
};

} // namespace tarnovela::dsp
