#pragma once

namespace tarnovela::dsp {

struct DriveSettings {
    bool on = false;
    float amount = 0.3f;
    float tone = 0.0f; ///< From −1, which saturates the body of the voice, to 1, which saturates its edge.
    float mix = 1.0f;
};

} // namespace tarnovela::dsp
