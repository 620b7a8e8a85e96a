#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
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
