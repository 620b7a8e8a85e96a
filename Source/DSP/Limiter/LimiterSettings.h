/*
 * Carries the limiter's switch, levels in decibels and release in milliseconds.
 */
#pragma once

namespace tarnovela::dsp {

struct LimiterSettings {
    bool on = false;
    float ceilingDb = -1.0f;
    float inputDb = 0.0f;
    float releaseMs = 60.0f;
};

} // namespace tarnovela::dsp
