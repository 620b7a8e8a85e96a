/*
 * Keeps four delay lines in one block of memory and moves runs of samples between them and vectors
 * that hold one lane per line. A run is read first and pushed afterwards; both count from one
 * write index, which the reads leave alone. Positions are wrapped by a mask where a stretch
 * starts, and from there the overlap behind each line lets the access go straight on.
 */
#include "DSP/Space/DelayLanes.h"

#include "DSP/DelayLine.h"

namespace tarnovela::dsp {
namespace {

/// Four samples in a row from each of four places.
std::array<Float4, 4> gather(const float* samples, const PerLane<std::int32_t>& starts) noexcept {
    return transposed(load4(samples + starts[0]), load4(samples + starts[1]), load4(samples + starts[2]),
                      load4(samples + starts[3]));
}

} // namespace

DelayLanes::Delays DelayLanes::Delays::split(const PerLane<double>& samples) noexcept {
    // Truncation rounds down, as delays are not negative: 100.25 becomes 100 and 0.25. The
    // subtraction happens in double precision, before the fraction is narrowed.
    const auto whole = [&samples](int k) { return static_cast<std::int32_t>(samples[k]); };
    return {{whole(0), whole(1), whole(2), whole(3)}, eachLane([&](int k) { return samples[k] - whole(k); })};
}

int DelayLanes::longestRunFor(double shortestDelaySamples) noexcept {
    // The cubic needs neighbours on both sides. With a delay of 100, a run of 98 makes `readCubic`
    // fetch up to `writeIndex - 1`, the newest sample pushed. The upper limit is also the size of
    // the readers' local arrays.
    return std::clamp(static_cast<int>(shortestDelaySamples) - 2, 1, reverbControlSamples);
}

void DelayLanes::prepare(int minimumLength) {
    // The mask needs a power of two. At twice the overlap, a run that starts within the first
    // `overlap` slots cannot also pass the end, so `mendOverlap` has one direction to copy in.
    length = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(minimumLength, 2 * overlap))));
    const int stride = length + overlap;
    storage.assign(floatLanes * stride, 0.0f);
    lineStarts = {0, stride, 2 * stride, 3 * stride};
    writeIndex = 0;
}

void DelayLanes::clear() noexcept {
    std::ranges::fill(storage, 0.0f);
    writeIndex = 0;
}

void DelayLanes::push(ConstLaneRun run) noexcept {
    const auto starts = lanesOf(lineStarts);
    float* const slots = storage.data() + writeIndex;
    std::size_t i = 0;
    for (; i + 4 <= run.size(); i += 4) {
        const auto lines = transposed(run[i], run[i + 1], run[i + 2], run[i + 3]);
        for (int k = 0; k < floatLanes; ++k) store4(slots + starts[k] + i, lines[k]);
    }
    for (; i < run.size(); ++i)
        for (int k = 0; k < floatLanes; ++k) slots[starts[k] + i] = lanesOf(run[i])[k];

    // The run was written straight on past the end. With a length of 1024, 16 samples from slot
    // 1020 end at 1036: the last 12 are copied to the front, and the next write starts at 12.
    const int end = writeIndex + static_cast<int>(run.size());
    if (end > length || writeIndex < overlap) mendOverlap(end);
    writeIndex = end & (length - 1);
}

void DelayLanes::mendOverlap(int end) noexcept {
    for (const int start : lanesOf(lineStarts)) {
        float* const line = storage.data() + start;
        if (end > length)
            std::copy(line + length, line + end, line);
        else
            std::copy_n(line, overlap, line + length);
    }
}

void DelayLanes::read(Int4 delays, LaneRun output) const noexcept {
    // A negative position wraps correctly under the mask: slot 10 less a delay of 100 is -90,
    // which becomes 934 in a line of 1024.
    const auto starts = lanesOf(indicesOf(writeIndex - delays));
    const float* const samples = storage.data();
    std::size_t i = 0;
    for (; i + 4 <= output.size(); i += 4) {
        const auto frames = gather(samples + i, starts);
        for (std::size_t j = 0; j < frames.size(); ++j) output[i + j] = frames[j];
    }
    for (; i < output.size(); ++i) output[i] = eachLane([&](int k) { return samples[starts[k] + i]; });
}

/// With a fraction that stands still, the cubic is a filter of four taps.
void DelayLanes::readCubic(const Delays& delays, LaneRun output) const noexcept {
    std::array<Float4, reverbControlSamples + 4> window;
    read(delays.whole + 2, {window.data(), output.size() + 4});

    const Float4 zero = 0.0f, one = 1.0f, t = delays.fraction;
    const Float4 newest = catmullRom(one, zero, zero, zero, t), newer = catmullRom(zero, one, zero, zero, t);
    const Float4 older = catmullRom(zero, zero, one, zero, t), oldest = catmullRom(zero, zero, zero, one, t);
    for (std::size_t i = 0; i < output.size(); ++i)
        output[i] = (oldest * window[i] + older * window[i + 1]) + (newer * window[i + 2] + newest * window[i + 3]);
}

/// The indices take a loop of their own: they are cheaper to fetch from memory than from the lanes of a register.
void DelayLanes::readModulated(const Delays& delays, LaneRun run) const noexcept {
    std::array<PerLane<std::int32_t>, reverbControlSamples> starts;
    Int4 oldestPosition = writeIndex - 2 - delays.whole;
    for (std::size_t i = 0; i < run.size(); ++i, oldestPosition += 1) {
        const Float4 beyond = delays.fraction + run[i];
        // Rounding after taking off a half acts as a floor: 1.75 gives 1 and leaves 0.75. On a tie
        // the fraction may come out as 1 instead of 0, which lands on the same sample.
        const Int4 whole = xsimd::nearbyint_as_int(beyond - 0.5f);
        starts[i] = lanesOf(indicesOf(oldestPosition - whole));
        run[i] = beyond - xsimd::to_float(whole);
    }

    const float* const samples = storage.data();
    for (std::size_t i = 0; i < run.size(); ++i) {
        const auto [oldest, older, newer, newest] = gather(samples, starts[i]);
        run[i] = catmullRom(newest, newer, older, oldest, run[i]);
    }
}

} // namespace tarnovela::dsp
