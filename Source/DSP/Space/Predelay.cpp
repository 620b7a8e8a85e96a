#include "DSP/Space/Predelay.h"

namespace tarnovela::dsp {
namespace {

constexpr double longestMs = 200.0;
constexpr double ringSeconds = 0.21;
constexpr double glideSeconds = 0.08;

/// One bad sample would go round the reverb for ever.
float inputAt(const Block& block, int channel, int index) noexcept {
    return finiteOr(block.at(std::min(channel, block.numChannels - 1), index), 0.0f);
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
        for (int i = 0; i < numSamples; ++i) line.push(inputAt(block, channel, i));

        std::array<float, chunkSamples + 3> window;
        for (int i = 0; i < numSamples + 3; ++i) window[i] = line.read(whole + numSamples + 1 - i);
        for (int i = 0; i < numSamples; ++i)
            output[channel][i] = catmullRom(window[i + 3], window[i + 2], window[i + 1], window[i], fraction);
    }
}

} // namespace tarnovela::dsp
