#pragma once

#include <algorithm>
#include <vector>

namespace tarnovela::dsp {

/// The mean of the last few inputs. It smooths gains, so it starts at unity.
class MovingAverage {
public:
    void prepare(int maxLength) {
        ring.resize(std::max(maxLength + 1, 2));
        length = std::min(size() - 1, length);
        perEntry = 1.0 / length;
        reset(1.0f);
    }

    /// As if `value` had always come in.
    void reset(float value) noexcept {
        std::fill(ring.begin(), ring.end(), value);
        index = 0;
        sum = static_cast<double>(value) * length;
        pushesUntilResum = resumInterval;
        newest = value;
        repeats = size();
    }

    void setLength(int newLength) noexcept {
        const int usableLength = std::clamp(newLength, 1, size() - 1);
        if (usableLength == length) return;
        length = usableLength;
        perEntry = 1.0 / length;
        resum();
    }

    float push(float x) noexcept {
        repeats = x == newest ? std::min(repeats + 1, size()) : 1;
        newest = x;
        ring[index] = x;
        // The difference of two samples is exact in double precision, and one addition is a shorter chain than two.
        sum += static_cast<double>(x) - entryBack(length);
        if (++index == size()) index = 0;
        if (--pushesUntilResum < 1) resum();
        // A multiplication keeps the division out of the chain from one average into the next.
        return static_cast<float>(sum * perEntry);
    }

    /// `means[i]` becomes what `push(input[i])` would return, in that order.
    void push(const float* input, float* means, int count) noexcept {
        for (int done = 0; done < count;) {
            const int quick = std::min(count - done, pushesUntilResum - 1);
            pushBeforeResum(input + done, means + done, quick);
            done += quick;
            // The push that brings the re-sum goes the plain way.
            if (done < count) {
                means[done] = push(input[done]);
                ++done;
            }
        }
    }

    /// Whether the last `length` inputs were all `value`, so that the mean is `value` too.
    bool holdsOnly(float value) const noexcept { return repeats >= length && newest == value; }

    /// What a push of the value that it holds only returns: the sum stays as it is.
    float repeatedMean() const noexcept { return static_cast<float>((sum + 0.0) * perEntry); }

    /// Whether `count` more pushes would bring the re-sum, which may change the mean of a steady input.
    bool resumsWithin(int count) const noexcept { return pushesUntilResum <= count; }

    /// As `count` more pushes of the value that it holds only. The sum stays, since each would add what it takes away.
    void repeat(int count) noexcept {
        // The ring is filled from the index to its end, and then on from its start.
        const int writes = std::min(count, size());
        const int beforeEnd = std::min(writes, size() - index);
        std::fill_n(ring.begin() + index, beforeEnd, newest);
        std::fill_n(ring.begin(), writes - beforeEnd, newest);
        index = (index + count) % size();
        repeats = std::min(repeats + count, size());
        pushesUntilResum -= count;
        if (pushesUntilResum < 1) resum();
    }

private:
    /// A running sum would drift over hours of rounding.
    static constexpr int resumInterval = 16384;

    int size() const noexcept { return static_cast<int>(ring.size()); }
    float entryBack(int steps) const noexcept { return ring[index >= steps ? index - steps : index - steps + size()]; }

    /// The arithmetic of `push` on copies of the members, which a store into the ring could not be taken to change.
    void pushBeforeResum(const float* input, float* means, int count) noexcept {
        float* const slots = ring.data();
        const int slotCount = size();
        double runningSum = sum;
        int at = index;
        float last = newest;
        int same = repeats;
        for (int i = 0; i < count; ++i) {
            const float x = input[i];
            same = x == last ? std::min(same + 1, slotCount) : 1;
            last = x;
            slots[at] = x;
            runningSum += static_cast<double>(x) - slots[at >= length ? at - length : at - length + slotCount];
            if (++at == slotCount) at = 0;
            means[i] = static_cast<float>(runningSum * perEntry);
        }
        sum = runningSum;
        index = at;
        newest = last;
        repeats = same;
        pushesUntilResum -= count;
    }

    void resum() noexcept {
        sum = 0.0;
        for (int steps = 1; steps <= length; ++steps) sum += entryBack(steps);
        pushesUntilResum = resumInterval;
    }

    std::vector<float> ring = std::vector<float>(2, 1.0f);
    int length = 1;
    double perEntry = 1.0;
    int index = 0;
    double sum = 1.0;
    int pushesUntilResum = resumInterval;
    float newest = 1.0f;
    int repeats = 2; ///< How many of the last inputs in a row equal the newest, up to the ring's size.
};

} // namespace tarnovela::dsp
