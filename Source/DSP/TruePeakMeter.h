#pragma once

#include "DSP/Math.h"

#include <array>

namespace tarnovela::dsp {

/// Estimates the peaks that lie between the samples, with the interpolation filter of ITU-R BS.1770-4, Annex 2.
class TruePeakMeter {
public:
    enum class Mode { fourPhases, twoPhases, off };

    /// The higher the rate, the less a peak can hide between two samples.
    static constexpr Mode modeFor(double sampleRate) noexcept {
        if (sampleRate < 88200.0) return Mode::fourPhases;
        return sampleRate < 176400.0 ? Mode::twoPhases : Mode::off;
    }

    /// How late the estimate is.
    static constexpr int delaySamples(Mode mode) noexcept { return mode == Mode::off ? 0 : tapCount / 2; }

    void reset() noexcept {
        history = {};
        writeIndex = 0;
    }

    float measure(float x, int channel) noexcept {
        history[channel][writeIndex] = x;
        if (mode == Mode::off) return std::abs(x);

        float peak = 0.0f;
        for (int phase = 0; phase < phaseCount; phase += mode == Mode::twoPhases ? 2 : 1)
            peak = std::max(peak, std::abs(interpolate(phase, channel)));
        return peak;
    }

    /// Call once per sample, after all its channels.
    void advance() noexcept { writeIndex = (writeIndex + 1) & historyMask; }

    Mode mode = Mode::fourPhases;

private:
    static constexpr int phaseCount = 4;
    static constexpr int tapCount = 12;
    static constexpr int historyMask = 15;
    static constexpr float tapUnit = 1.0f / 8192.0f;
    static constexpr std::array<std::array<float, tapCount>, phaseCount> taps{{
        {14, 90, -161, 272, -487, 1125, 7964, -838, 390, -218, 122, -68},
        {-239, 240, -424, 730, -1364, 3810, 6388, -1641, 832, -477, 271, -155},
        {-155, 271, -477, 832, -1641, 6388, 3810, -1364, 730, -424, 240, -239},
        {-68, 122, -218, 390, -838, 7964, 1125, -487, 272, -161, 90, 14},
    }};

    float interpolate(int phase, int channel) const noexcept {
        float sum = 0.0f;
        for (int k = 0; k < tapCount; ++k) sum += taps[phase][k] * history[channel][(writeIndex - k) & historyMask];
        return sum * tapUnit;
    }

    std::array<std::array<float, historyMask + 1>, maxChannels> history{};
    int writeIndex = 0;
};

} // namespace tarnovela::dsp
