#include "DSP/Formant/OverlapAdd.h"

#include "DSP/Formant/Spectrum.h"

#include <limits>

namespace tarnovela::dsp {
namespace {

/// A frame's stretch of a ring as at most two runs of adjacent slots, the second from the ring's start.
template <typename Visit> void forEachRun(SampleRing& ring, std::int64_t first, int count, Visit visit) noexcept {
    const auto start = static_cast<int>(first & (ring.length() - 1));
    const int beforeTheWrap = std::min(count, static_cast<int>(ring.length()) - start);
    visit(&ring[first], 0, beforeTheWrap);
    if (beforeTheWrap < count) visit(&ring[first + beforeTheWrap], beforeTheWrap, count - beforeTheWrap);
}

/// Each of `count` samples of `io` goes into `stored`, as 0 where it is not finite, and what `stored` held comes out.
void swapInFinite(float* io, float* stored, int count) noexcept {
    int i = 0;
    for (; i + floatLanes <= count; i += floatLanes) {
        const Float4 x = load4(io + i);
        store4(io + i, load4(stored + i));
        store4(stored + i, xsimd::select(xsimd::isfinite(x), x, Float4(0.0f)));
    }
    for (; i < count; ++i) io[i] = std::exchange(stored[i], finiteOr(io[i], 0.0f));
}

/// The squares of four samples, exact in double precision, added in two pairs. The energy only decides whether a
/// frame is silent, so the order of the sum does not matter.
Double2 squaresOf(Float4 x) noexcept {
    const Double2 low{_mm_cvtps_pd(x)}, high{_mm_cvtps_pd(_mm_movehl_ps(x, x))};
    return low * low + high * high;
}

/// The real and the imaginary parts of four bins of a packed spectrum.
std::pair<Float4, Float4> loadBins(const float* pairs) noexcept {
    const Float4 low = load4(pairs), high = load4(pairs + floatLanes);
    const Float4 mixedLow = xsimd::zip_lo(low, high), mixedHigh = xsimd::zip_hi(low, high);
    return {xsimd::zip_lo(mixedLow, mixedHigh), xsimd::zip_hi(mixedLow, mixedHigh)};
}

/// No magnitude beyond the largest float is finite, and a NaN compares with nothing.
bool allFinite(std::span<const float> values) noexcept {
    const auto whole = values.size() / floatLanes * floatLanes;
    const Float4 largest(std::numeric_limits<float>::max());
    auto finite = Float4(0.0f) <= largest;
    for (std::size_t i = 0; i < whole; i += floatLanes) finite = finite && xsimd::abs(load4(&values[i])) <= largest;
    return xsimd::all(finite) &&
           std::all_of(values.begin() + whole, values.end(), [](float x) { return std::isfinite(x); });
}

} // namespace

void OverlapAdd::prepare(int frameSize) {
    size = frameSize;
    fft.prepare(size);
    for (Channel& channel : channels) {
        channel.inputRing.prepare(size);
        channel.outputRing.prepare(size);
        channel.frame.assign(size + 2, 0.0f);
    }

    makeHannWindow(analysisWindow, size);
    double windowEnergy = 0.0;
    for (const float weight : analysisWindow) windowEnergy += static_cast<double>(weight) * weight;
    synthesisWindow = analysisWindow;
    for (float& weight : synthesisWindow)
        weight = static_cast<float>(static_cast<double>(weight) * hop() / windowEnergy);
}

void OverlapAdd::reset() noexcept {
    for (Channel& channel : channels) channel.inputRing.clear();
    dropPendingOutput();
    sampleCounter = 0;
}

double OverlapAdd::cutFrames(int numChannels) noexcept {
    framedCount = numChannels;
    Double2 energy(0.0);
    for (Channel& channel : framedChannels()) {
        forEachRun(channel.inputRing, sampleCounter - size, size, [&](float* slots, int offset, int count) {
            float* frame = channel.frame.data() + offset;
            const float* window = analysisWindow.data() + offset;
            int i = 0;
            for (; i + floatLanes <= count; i += floatLanes) {
                const Float4 x = load4(slots + i);
                store4(frame + i, x * load4(window + i));
                energy += squaresOf(x);
            }
            for (; i < count; ++i) {
                frame[i] = slots[i] * window[i];
                energy += Double2{static_cast<double>(slots[i]) * slots[i], 0.0};
            }
        });
    }
    return sumOfLanes(energy);
}

void OverlapAdd::toSpectra(std::span<float> power) noexcept {
    std::fill(power.begin(), power.end(), 0.0f);
    const auto channelCount = static_cast<float>(framedCount);
    const auto whole = power.size() / floatLanes * floatLanes;
    for (Channel& channel : framedChannels()) {
        fft.forward(channel.frame.data());
        const float* bins = channel.frame.data();
        for (std::size_t k = 0; k < whole; k += floatLanes) {
            const auto [re, im] = loadBins(bins + 2 * k);
            store4(&power[k], load4(&power[k]) + (re * re + im * im) / channelCount);
        }
        for (std::size_t k = whole; k < power.size(); ++k) {
            const float re = bins[2 * k], im = bins[2 * k + 1];
            power[k] += (re * re + im * im) / channelCount;
        }
    }
}

bool OverlapAdd::fromSpectra(std::span<const float> gain) noexcept {
    const auto whole = gain.size() / floatLanes * floatLanes;
    for (Channel& channel : framedChannels()) {
        float* bins = channel.frame.data();
        for (std::size_t k = 0; k < whole; k += floatLanes) {
            const Float4 binGains = load4(&gain[k]);
            store4(bins + 2 * k, load4(bins + 2 * k) * xsimd::zip_lo(binGains, binGains));
            store4(bins + 2 * k + floatLanes, load4(bins + 2 * k + floatLanes) * xsimd::zip_hi(binGains, binGains));
        }
        for (std::size_t k = whole; k < gain.size(); ++k) {
            bins[2 * k] *= gain[k];
            bins[2 * k + 1] *= gain[k];
        }
        fft.inverse(bins);
        if (!allFinite({bins, static_cast<std::size_t>(size)})) return false;
    }
    return true;
}

void OverlapAdd::addFrames() noexcept {
    for (Channel& channel : framedChannels()) {
        forEachRun(channel.outputRing, sampleCounter, size, [&](float* slots, int offset, int count) {
            const float* frame = channel.frame.data() + offset;
            const float* window = synthesisWindow.data() + offset;
            int i = 0;
            for (; i + floatLanes <= count; i += floatLanes)
                store4(slots + i, load4(slots + i) + load4(frame + i) * load4(window + i));
            for (; i < count; ++i) slots[i] += frame[i] * window[i];
        });
    }
}

/// A host may play blocks many frames long, and a run of a ring can be no longer than the ring, so the delay goes at
/// most a frame at a time: each sample leaves the ring before the one a frame later takes its slot.
void OverlapAdd::delayOnly(std::span<float* const> samples, int count) noexcept {
    framedCount = static_cast<int>(samples.size());
    for (int done = 0; done < count;) {
        const int length = std::min(count - done, size);
        for (int channel = 0; channel < framedCount; ++channel) {
            float* const io = samples[channel] + done;
            forEachRun(channels[channel].inputRing, sampleCounter, length,
                       [io](float* run, int offset, int runLength) { swapInFinite(io + offset, run, runLength); });
        }
        sampleCounter += length;
        done += length;
    }
}

/// A frame left alone adds its windowed input; the oldest of the frames still to be heard comes first, as it did.
void OverlapAdd::restorePendingOutput() noexcept {
    dropPendingOutput();
    const std::int64_t lastFrame = sampleCounter - sampleCounter % hop();
    for (std::int64_t frameStart = lastFrame - size + hop(); frameStart <= lastFrame; frameStart += hop()) {
        for (Channel& channel : framedChannels()) {
            for (auto i = std::max<std::int64_t>(0, sampleCounter - frameStart); i < size; ++i) {
                const float windowed = channel.inputRing[frameStart - size + i] * analysisWindow[i];
                channel.outputRing[frameStart + i] += windowed * synthesisWindow[i];
            }
        }
    }
}

void OverlapAdd::dropPendingOutput() noexcept {
    for (Channel& channel : channels) channel.outputRing.clear();
}

} // namespace tarnovela::dsp
