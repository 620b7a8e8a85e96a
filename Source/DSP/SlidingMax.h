#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tarnovela::dsp {

/// The largest of the last few inputs, at a constant cost on average. It queues only the inputs that no later one has
/// matched, so the oldest in the queue is always the largest.
class SlidingMax {
public:
    void prepare(int maxLength) {
        queue.resize(std::max(maxLength, 1) + 1);
        setWindow(window);
        clear();
    }

    void setWindow(int length) noexcept { window = std::clamp(length, 1, capacity() - 1); }

    void clear() noexcept {
        head = count = 0;
        counter = 0;
    }

    float push(float x) noexcept {
        while (count > 0 && !(entry(count - 1).value > x)) --count;
        entry(count++) = {x, counter};
        while (entry(0).time <= counter - window) {
            head = slotOf(1);
            --count;
        }
        ++counter;
        return entry(0).value;
    }

private:
    struct Entry {
        float value;
        std::int64_t time;
    };

    int capacity() const noexcept { return static_cast<int>(queue.size()); }
    int slotOf(int place) const noexcept {
        return head + place < capacity() ? head + place : head + place - capacity();
    }
    Entry& entry(int place) noexcept { return queue[slotOf(place)]; }

    std::vector<Entry> queue = std::vector<Entry>(2);
    int window = 1;
    int head = 0;
    int count = 0;
    std::int64_t counter = 0;
};

} // namespace tarnovela::dsp
