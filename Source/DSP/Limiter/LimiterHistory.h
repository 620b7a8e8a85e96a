#pragma once

#include "DSP/Lanes.h"
#include "DSP/Math.h"
#include "DSP/Published.h"

namespace tarnovela::dsp {

/// Over a run of display values, a vector at a time. A NaN never gets here, since the limiter screens its input, so
/// the order in which they are compared makes no difference.
template <typename Pick> float pickedOf(const float* values, int count, Pick pick) noexcept {
    Float4 lanes(values[0]);
    int i = 0;
    for (; i + floatLanes <= count; i += floatLanes) lanes = pick(lanes, load4(values + i));
    float picked = values[0];
    for (const float lane : lanesOf(lanes)) picked = pick(picked, lane);
    for (; i < count; ++i) picked = pick(picked, values[i]);
    return picked;
}

inline float largestOf(const float* values, int count) noexcept {
    return pickedOf(values, count, [](auto a, auto b) { return xsimd::max(a, b); });
}

inline float smallestOf(const float* values, int count) noexcept {
    return pickedOf(values, count, [](auto a, auto b) { return xsimd::min(a, b); });
}

/// One stretch of the limiter's display. All three are linear.
struct LimiterFrame {
    void include(const LimiterFrame& other) noexcept {
        inputPeak = std::max(inputPeak, other.inputPeak);
        outputPeak = std::max(outputPeak, other.outputPeak);
        minGain = std::min(minGain, other.minGain);
    }

    float inputPeak = 0.0f;
    float outputPeak = 0.0f;
    float minGain = 1.0f;
};

/// The last twenty seconds of the limiter's work. Whoever sees a count also sees the frames before it.
class LimiterHistory {
public:
    static constexpr int capacity = 256;

    /// For the editor: how many frames have been completed since the last reset.
    int framesWritten() const noexcept { return written.load(std::memory_order_acquire); }

    /// For the editor: frames are numbered from 0, and the last `capacity` of them are kept.
    LimiterFrame operator[](int number) const noexcept { return slots[number % capacity].load(); }

    void prepare(double sampleRate) noexcept { frameLength = std::max(1, roundToInt(frameSeconds * sampleRate)); }

    void reset() noexcept {
        written.store(0, std::memory_order_release);
        for (Slot& slot : slots) slot.store({});
        startFrame();
    }

    void addSample(const LimiterFrame& sample) noexcept {
        current.include(sample);
        if (++samplesInFrame >= frameLength) completeFrame();
    }

    /// As `addSample` for each of `count` samples. Without `minGains`, the limiter did nothing at any of them. No list
    /// holds a NaN.
    void addRun(const float* inputPeaks, const float* outputPeaks, const float* minGains, int count) noexcept {
        for (int start = 0; start < count;) {
            const int length = std::clamp(frameLength - samplesInFrame, 1, count - start);
            current.inputPeak = std::max(current.inputPeak, largestOf(inputPeaks + start, length));
            current.outputPeak = std::max(current.outputPeak, largestOf(outputPeaks + start, length));
            current.minGain = std::min(current.minGain, minGains ? smallestOf(minGains + start, length) : 1.0f);
            start += length;
            samplesInFrame += length;
            if (samplesInFrame >= frameLength) completeFrame();
        }
    }

private:
    static constexpr double frameSeconds = 0.08;

    struct Slot {
        LimiterFrame load() const noexcept { return {inputPeak.load(), outputPeak.load(), minGain.load()}; }

        void store(const LimiterFrame& frame) noexcept {
            inputPeak.store(frame.inputPeak);
            outputPeak.store(frame.outputPeak);
            minGain.store(frame.minGain);
        }

        Published<float> inputPeak, outputPeak, minGain;
    };

    void completeFrame() noexcept {
        const int number = framesWritten();
        slots[number % capacity].store(current);
        written.store(number + 1, std::memory_order_release);
        startFrame();
    }

    void startFrame() noexcept {
        current = {};
        samplesInFrame = 0;
    }

    std::array<Slot, capacity> slots;
    std::atomic<int> written{0};
    LimiterFrame current;
    int frameLength = 1;
    int samplesInFrame = 0;
};

} // namespace tarnovela::dsp
