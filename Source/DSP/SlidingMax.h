#pragma once

#include "DSP/Lanes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace tarnovela::dsp {

/// The largest of the last few inputs, at a constant cost on average. It queues only the inputs that no later one has
/// matched, so the oldest in the queue is always the largest.
class SlidingMax {
public:
    void prepare(int maxLength) {
        queue.resize(std::bit_ceil(static_cast<unsigned>(std::max(maxLength, 1) + 1)));
        maxWindow = std::max(maxLength, 1);
        setWindow(window);
        clear();
    }

    void setWindow(int length) noexcept { window = static_cast<std::uint32_t>(std::clamp(length, 1, maxWindow)); }

    void clear() noexcept { head = tail = counter = 0; }

    float push(float x) noexcept {
        while (tail != head && !(entry(tail - 1).value > x)) --tail;
        entry(tail++) = {x, counter};
        // Unsigned differences stay right when the count of inputs wraps around.
        while (counter - entry(head).time >= window) ++head;
        ++counter;
        return entry(head).value;
    }

private:
    struct Entry {
        float value;
        std::uint32_t time;
    };

    /// Places in the queue count up for ever; the ring's length is a power of two, so a mask finds the slot.
    Entry& entry(std::uint32_t place) noexcept { return queue[place & (queue.size() - 1)]; }

    std::vector<Entry> queue = std::vector<Entry>(2);
    int maxWindow = 1;
    std::uint32_t window = 1;
    std::uint32_t head = 0, tail = 0, counter = 0;
};

} // namespace tarnovela::dsp

namespace tarnovela::dsp {

/// The same maxima as `SlidingMax`, for a run of inputs at once and without a branch per input. For each input of a
/// run, the window covers three stretches: the inputs that leave it during the run (their maxima taken from the back),
/// those that stay in it throughout, and the run up to that input (its maxima taken from the front).
class RunSlidingMax {
public:
    /// Room for windows up to `windowLength`, and that window.
    void prepare(int windowLength) {
        longestWindow = window = std::max(windowLength, 1);
        const auto size = std::bit_ceil(static_cast<unsigned>(window + longestPiece()));
        ring.assign(2 * size, 0.0f);
        mask = static_cast<int>(size) - 1;
        clear();
    }

    /// A shorter window fits in the ring of a longer one. What came before does not count.
    void setWindow(int length) noexcept {
        window = std::clamp(length, 1, longestWindow);
        clear();
    }

    void clear() noexcept {
        std::fill(ring.begin(), ring.end(), -std::numeric_limits<float>::infinity());
        writeIndex = 0;
    }

    /// `held[i]` becomes the largest of the last `window` inputs up to `input[i]`. Any count, taken in pieces that
    /// are shorter than the window.
    void push(const float* input, float* held, int count) noexcept {
        for (int start = 0; start < count; start += longestPiece()) {
            const int piece = std::min(longestPiece(), count - start);
            pushPiece(input + start, held + start, piece);
        }
    }

    static constexpr int maxPiece = 64;

private:
    /// The stretch that leaves the window must lie wholly before the piece.
    int longestPiece() const noexcept { return std::clamp(window - 1, 1, maxPiece); }

    void pushPiece(const float* input, float* held, int count) noexcept {
        if (window == 1) return void(std::copy_n(input, count, held));
        // The piece goes into both copies of the ring, in two stretches where it wraps.
        const int half = mask + 1;
        const int beforeEnd = std::min(count, half - writeIndex);
        for (const int copy : {0, half}) {
            std::copy_n(input, beforeEnd, &ring[copy + writeIndex]);
            std::copy_n(input + beforeEnd, count - beforeEnd, &ring[copy]);
        }
        writeIndex = (writeIndex + count) & mask;

        // Every input since `window` before the piece lies in a row, thanks to the second copy of the ring.
        const float* const piece = &ring[writeIndex + mask + 1 - count];
        const float* const leaving = piece - (window - 1);
        const float staying = largestOf(leaving + count, window - 1 - count);

        std::array<float, maxPiece> leavingFromBack;
        float largest = staying;
        for (int i = count - 1; i >= 0; --i) leavingFromBack[i] = largest = std::max(largest, leaving[i]);
        largest = staying;
        for (int i = 0; i < count; ++i) {
            largest = std::max(largest, piece[i]);
            held[i] = std::max(leavingFromBack[i], largest);
        }
    }

    /// A maximum does not mind seeing a value twice, so the last vector may overlap the one before it.
    static float largestOf(const float* values, int count) noexcept {
        float largest = -std::numeric_limits<float>::infinity();
        if (count < floatLanes) {
            for (int i = 0; i < count; ++i) largest = std::max(largest, values[i]);
            return largest;
        }
        Float4 lanes = load4(values + count - floatLanes);
        for (int i = 0; i + floatLanes <= count; i += floatLanes) lanes = xsimd::max(load4(values + i), lanes);
        for (const float lane : lanesOf(lanes)) largest = std::max(largest, lane);
        return largest;
    }

    std::vector<float> ring;
    int mask = 0;
    int longestWindow = 1;
    int window = 1;
    int writeIndex = 0;
};

} // namespace tarnovela::dsp
