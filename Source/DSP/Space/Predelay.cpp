#include "DSP/Space/Predelay.h"

#include <span>

namespace tarnovela::dsp {
namespace {

constexpr double longestMs = 200.0;
constexpr double ringSeconds = 0.21;
constexpr double glideSeconds = 0.08;

/// One bad sample would go round the reverb for ever.
float inputAt(const Block& block, int channel, int index) noexcept {
    return finiteOr(block.at(std::min(channel, block.numChannels - 1), index), 0.0f);
}

/// The ring is long enough that a run wraps round it at most once, so it lies in at most two pieces.
template <typename Copy> void inPieces(const DelayLine& line, int start, std::size_t count, Copy&& copy) noexcept {
    const auto first = std::min(count, line.storage.size() - static_cast<std::size_t>(start));
    copy(static_cast<std::size_t>(start), std::size_t{0}, first);
    copy(std::size_t{0}, first, count - first);
}

/// `inputAt` for a run of samples.
void pushFinite(DelayLine& line, std::span<const float> input) noexcept {
    inPieces(line, line.writeIndex, input.size(), [&](std::size_t to, std::size_t from, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) line.storage[to + i] = finiteOr(input[from + i], 0.0f);
    });
    line.writeIndex = (line.writeIndex + static_cast<int>(input.size())) & line.mask;
}

/// `line.read(delay)`, `line.read(delay - 1)` and on, for as many samples as `output` holds.
void copyFromRing(const DelayLine& line, int delaySamples, std::span<float> output) noexcept {
    inPieces(line, (line.writeIndex - delaySamples) & line.mask, output.size(),
             [&](std::size_t from, std::size_t to, std::size_t count) {
                 std::copy_n(line.storage.begin() + static_cast<std::ptrdiff_t>(from), count,
                             output.begin() + static_cast<std::ptrdiff_t>(to));
             });
}

} // namespace

void Predelay::prepare(double rate) {
    sampleRate = rate;
    for (DelayLine& line : lines) line.prepare(ceilToInt(ringSeconds * rate) + chunkSamples + 12);
    delaySamples = {onePoleCoefficient(glideSeconds, rate)};
}

void Predelay::clear() noexcept {
    for (DelayLine& line : lines) line.clear();
}

void Predelay::aimAt(double ms) noexcept {
    delaySamples.target = msToSamples(std::clamp(ms, 0.0, longestMs), sampleRate);
}

void Predelay::process(const Block& block, Chunk& output) noexcept {
    if (delaySamples.isAtRest())
        processAtRest(block, output);
    else
        processGliding(block, output);
}

void Predelay::processGliding(const Block& block, Chunk& output) noexcept {
    for (int i = 0; i < block.numSamples; ++i) {
        const double delay = delaySamples.next();
        for (int channel = 0; channel < maxChannels; ++channel) {
            lines[channel].push(inputAt(block, channel, i));
            output[channel][i] = lines[channel].readCubic(delay);
        }
    }
}

/// The same arithmetic, on samples that lie in a row and so can go through it several at a time.
void Predelay::processAtRest(const Block& block, Chunk& output) noexcept {
    const double delay = std::max(delaySamples.value, 2.0);
    const int whole = static_cast<int>(delay), numSamples = block.numSamples;
    const auto fraction = static_cast<float>(delay - whole);
    for (int channel = 0; channel < maxChannels; ++channel) {
        DelayLine& line = lines[channel];
        pushFinite(line,
                   {&block.at(std::min(channel, block.numChannels - 1), 0), static_cast<std::size_t>(numSamples)});

        std::array<float, chunkSamples + 3> window;
        copyFromRing(line, whole + numSamples + 1, {window.data(), static_cast<std::size_t>(numSamples) + 3});
        for (int i = 0; i < numSamples; ++i)
            output[channel][i] = catmullRom(window[i + 3], window[i + 2], window[i + 1], window[i], fraction);
    }
}

} // namespace tarnovela::dsp
