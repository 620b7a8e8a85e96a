#pragma once

#include "DSP/DelayLine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

namespace tarnovela::dsp {

/// The recent past of a signal, addressed by a count of samples that its owner keeps. Any position is safe, a negative
/// one too: positions wrap at a power of two.
template <typename Sample> class BasicSampleRing {
public:
    void prepare(int minimumLength) {
        samples.assign(std::bit_ceil(static_cast<unsigned>(minimumLength)), Sample{});
        mask = std::ssize(samples) - 1;
    }

    void clear() noexcept { std::fill(samples.begin(), samples.end(), Sample{}); }
    std::int64_t length() const noexcept { return mask + 1; }

    Sample& operator[](std::int64_t position) noexcept { return samples[position & mask]; }
    Sample operator[](std::int64_t position) const noexcept { return samples[position & mask]; }

    /// The samples from `first` on, as many as `destination` holds; at most the whole ring.
    void copyTo(std::span<Sample> destination, std::int64_t first) const noexcept {
        const auto start = static_cast<std::size_t>(first & mask);
        const std::size_t beforeTheWrap = std::min(destination.size(), samples.size() - start);
        std::copy_n(samples.begin() + start, beforeTheWrap, destination.begin());
        std::copy_n(samples.begin(), destination.size() - beforeTheWrap, destination.begin() + beforeTheWrap);
    }

    /// `count` samples in a row from `position` on, or null where they would wrap round the end.
    const Sample* runAt(std::int64_t position, std::int64_t count) const noexcept {
        const std::int64_t start = position & mask;
        return start + count <= length() ? samples.data() + start : nullptr;
    }

    /// Reads up to two samples beyond `position`.
    float readCubic(double position) const noexcept {
        const double whole = std::floor(position);
        const auto i = static_cast<std::int64_t>(whole);
        const BasicSampleRing& ring = *this;
        return catmullRom(ring[i - 1], ring[i], ring[i + 1], ring[i + 2], static_cast<float>(position - whole));
    }

private:
    std::vector<Sample> samples;
    std::int64_t mask = 0;
};

using SampleRing = BasicSampleRing<float>;

} // namespace tarnovela::dsp
