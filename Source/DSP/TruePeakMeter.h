#pragma once

#include "DSP/Lanes.h"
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

    /// The four phases are worked out side by side, in the lanes of one vector.
    float measure(float x, int channel) noexcept {
        auto& ring = history[channel];
        ring[writeIndex] = ring[writeIndex + ringSize] = x;
        if (mode == Mode::off) return std::abs(x);

        const float* newest = &ring[writeIndex + ringSize];
        Float4 sum = 0.0f;
        for (int k = 0; k < tapCount; ++k) sum += phaseTaps[k] * Float4(newest[-k]);
        const auto [first, second, third, fourth] = lanesOf(xsimd::abs(sum * tapUnit));
        const float evenPeak = std::max({0.0f, first, third});
        return mode == Mode::twoPhases ? evenPeak : std::max({evenPeak, second, fourth});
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

    /// Each tap of all four phases, as one vector.
    static inline const std::array<Float4, tapCount> phaseTaps = [] {
        std::array<Float4, tapCount> columns;
        for (int k = 0; k < tapCount; ++k) columns[k] = {taps[0][k], taps[1][k], taps[2][k], taps[3][k]};
        return columns;
    }();

    /// Every sample is written twice, a ring's length apart, so that the newest twelve always lie in a row.
    static constexpr int ringSize = historyMask + 1;
    std::array<std::array<float, 2 * ringSize>, maxChannels> history{};
    int writeIndex = 0;
};

} // namespace tarnovela::dsp
