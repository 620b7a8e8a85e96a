#pragma once

namespace tarnovela::dsp {

struct SidechainPumpSettings {
    static constexpr int syncTrigger = 0, midiTrigger = 1, audioTrigger = 2;

    bool on = false;
    float depth = 0.0f;
    int rate = 1; ///< One cycle lasts an eighth, a quarter, a half or a whole note.
    int trigger = syncTrigger;
    int shape = 2;
    float offset = 0.0f; ///< Moves the curve against the cycle, by up to half a cycle either way.
};

} // namespace tarnovela::dsp
