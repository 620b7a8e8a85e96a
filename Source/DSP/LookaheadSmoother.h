#pragma once

#include "DSP/MovingAverage.h"
#include "DSP/SlidingMax.h"

#include <algorithm>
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
        if (restsAt(input, count)) {
            std::fill_n(smoothed, count, boxes[1].repeatedMean());
            for (auto& box : boxes) box.repeat(count);
            return;
        }
        for (auto& box : boxes) box.push(smoothed, smoothed, count);
    }

private:
    /// Whether the run holds one value only, which is all that either average holds: each then gives the same mean
    /// for every sample. The held maximum gives that value too, as its window has held nothing greater.
    bool restsAt(const float* input, int count) const noexcept {
        const float value = input[0];
        const auto& [first, second] = boxes;
        return !first.resumsWithin(count) && !second.resumsWithin(count) && first.holdsOnly(value) &&
               second.holdsOnly(first.repeatedMean()) &&
               std::all_of(input, input + count, [value](float x) { return x == value; });
    }

    RunSlidingMax hold;
    std::array<MovingAverage, 2> boxes;
    int longest = 1;
    int halfLength = 0;
    float lastInput = 0.0f;
};

} // namespace tarnovela::dsp
