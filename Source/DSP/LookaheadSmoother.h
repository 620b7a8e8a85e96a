#pragma once

#include "DSP/MovingAverage.h"
#include "DSP/SlidingMax.h"

#include <array>

namespace tarnovela::dsp {

/// Turns a step into an S-shaped ramp as long as the look-ahead. A rise starts at once and a fall waits for half the
/// length, so audio that is delayed by the look-ahead finds the rise complete.
class LookaheadSmoother {
public:
    void prepare(int maxLength) {
        longest = std::max(1, maxLength);
        hold.prepare(longest);
        hold.setWindow(halfLength);
        for (auto& box : boxes) box.prepare(longest);
        reset(0.0f);
    }

    void setLength(int length) noexcept {
        const int half = std::clamp(length, 0, longest) / 2;
        if (half == halfLength) return;

        halfLength = half;
        hold.setWindow(half);
        for (auto& box : boxes) box.setLength(half);
        reset(lastInput);
    }

    void reset(float value) noexcept {
        lastInput = value;
        hold.clear();
        float held;
        hold.push(&value, &held, 1);
        for (auto& box : boxes) box.reset(value);
    }

    float process(float x) noexcept {
        float smoothed;
        process(&x, &smoothed, 1);
        return smoothed;
    }

    /// A run at a time, so that the maxima are found without a branch per input.
    void process(const float* input, float* smoothed, int count) noexcept {
        if (count < 1) return;
        lastInput = input[count - 1];
        if (halfLength < 1) return void(std::copy_n(input, count, smoothed));

        hold.push(input, smoothed, count);
        for (auto& box : boxes) box.push(smoothed, smoothed, count);
    }

private:
    RunSlidingMax hold;
    std::array<MovingAverage, 2> boxes;
    int longest = 1;
    int halfLength = 0;
    float lastInput = 0.0f;
};

} // namespace tarnovela::dsp
