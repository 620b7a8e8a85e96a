/*
 * Raises four signals side by side to four times their rate and brings them back through two
 * half-band stages. On the way up each sample becomes two at the half-way rate and then four; on
 * the way down the pairs are merged in the opposite order, and an all-pass rounds the delay up to
 * whole samples. prepare designs the filters and sizes the buffer that up fills, so an input may
 * be no longer than its maxSamples.
 */
#include "DSP/Drive/FourLaneOversampler.h"

#include "DSP/Math.h"

#include <juce_dsp/juce_dsp.h>

#include <cassert>

namespace tarnovela::dsp {
namespace {

using Framework = juce::dsp::Oversampling<float>;
constexpr int stages = 2;

/// The framework's settings for its finest quality: the stage next to the base rate has half the transition width.
constexpr StageDesign upward(int stage) noexcept {
    return {0.10f * (stage == 0 ? 0.5f : 1.0f), -90.0f + 10.0f * static_cast<float>(stage)};
}
constexpr StageDesign downward(int stage) noexcept {
    return {0.12f * (stage == 0 ? 0.5f : 1.0f), -75.0f + 10.0f * static_cast<float>(stage)};
}

/// The framework adds a fractional delay to make the trip a whole number of samples, and never one below 0.618.
float fractionalTopUp(float latency) noexcept {
    // A latency of 3.2 gets 0.8 and becomes 4. For 3.7 the missing 0.3 is too short, so it gets
    // 1.3 and becomes 5. A whole latency gets nothing.
    float topUp = 1.0f - (latency - std::floor(latency));
    if (juce::approximatelyEqual(topUp, 1.0f)) return 0.0f;
    return topUp < 0.618f ? topUp + 1.0f : topUp;
}

Float4 snappedToZero(Float4 x) noexcept {
    const Float4 zero = 0.0f;
    return xsimd::select(x < -1.0e-8f || x > 1.0e-8f, x, zero);
}

} // namespace

template <int EvenCount, int OddCount> void HalfBandAllpasses<EvenCount, OddCount>::design(const StageDesign& stage) {
    const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod(
        stage.transitionWidth, stage.stopbandDb);
    int n = 0;
    for (int i = 0; i < structure.directPath.size(); ++i)
        alphas[n++] = structure.directPath.getObjectPointer(i)->coefficients[0];
    // Starts at 1 because the delayed path's first element is its plain one-sample delay, not an
    // all-pass. The coefficients follow those of the direct path, which is where odd expects them.
    for (int i = 1; i < structure.delayedPath.size(); ++i)
        alphas[n++] = structure.delayedPath.getObjectPointer(i)->coefficients[0];
    assert(structure.directPath.size() == EvenCount && n == count);
    reset();
}

template <int EvenCount, int OddCount> void HalfBandAllpasses<EvenCount, OddCount>::snapToZero() noexcept {
    for (Float4& state : states) state = snappedToZero(state);
}

// The members above are defined in this source file, so each pair of lengths in use has to be
// instantiated here.
template struct HalfBandAllpasses<4, 3>;
template struct HalfBandAllpasses<3, 2>;
template struct HalfBandAllpasses<2, 2>;
template struct HalfBandAllpasses<3, 3>;

void ThiranDelay::setDelay(float samples) noexcept {
    // A delay of 0 switches the all-pass off, and process hands its input straight through. For
    // 1.3 samples alpha is -0.3 / 2.3, about -0.13.
    active = samples > 0.0f;
    // The top-up lies between 0.618 and 1.618 samples, and the all-pass takes all of it.
    alpha = (1.0f - samples) / (1.0f + samples);
    reset();
}

void FourLaneOversampler::prepare(int maxSamples) {
    toHalf.design(upward(0));
    toFast.design(upward(1));
    for (WayDown& way : ways) {
        way.fromHalf.filter.design(downward(0));
        way.fromFast.filter.design(downward(1));
    }

    // Built only to ask for its latency. Integer latency is switched off, so that the answer still
    // has its fraction and the top-up can be worked out from it.
    const Framework framework{1, stages, Framework::filterHalfBandPolyphaseIIR, true, false};
    const float uncompensated = framework.getLatencyInSamples();
    const float topUp = fractionalTopUp(uncompensated);
    for (WayDown& way : ways) way.topUp.setDelay(topUp);
    latency = roundToInt(uncompensated + topUp);

    fastSamples.assign(static_cast<std::size_t>(std::max(maxSamples, 1)) * factor, 0.0f);
    reset();
}

void FourLaneOversampler::reset() noexcept {
    toHalf.reset();
    toFast.reset();
    for (WayDown& way : ways) {
        way.fromFast.reset();
        way.fromHalf.reset();
        way.topUp.reset();
    }
}

// Both ways work on copies of their filters, which keeps the states out of memory while the run lasts.

std::span<Float4> FourLaneOversampler::up(std::span<const Float4> input) noexcept {
    ToHalf half = toHalf;
    ToFast full = toFast;
    Float4* fast = fastSamples.data();
    for (const Float4 x : input) {
        const Float4 even = half.even(x), odd = half.odd(x);
        // Both half-way samples pass through the same filter, so the even one has to go first: the
        // states must see them in the order of time.
        fast[0] = full.even(even);
        fast[1] = full.odd(even);
        fast[2] = full.even(odd);
        fast[3] = full.odd(odd);
        fast += factor;
    }
    half.snapToZero();
    full.snapToZero();
    toHalf = half;
    toFast = full;
    return {fastSamples.data(), input.size() * factor};
}

void FourLaneOversampler::down(int way, std::span<const Float4> fast, std::span<Float4> output) noexcept {
    WayDown path = ways[static_cast<std::size_t>(way)];
    const Float4* source = fast.data();
    for (Float4& y : output) {
        // The earlier pair must go first, because each call uses the odd output held from the one
        // before.
        const Float4 even = path.fromFast.next(source[0], source[1]);
        const Float4 odd = path.fromFast.next(source[2], source[3]);
        y = path.topUp.process(path.fromHalf.next(even, odd));
        source += factor;
    }
    path.fromFast.filter.snapToZero();
    path.fromHalf.filter.snapToZero();
    ways[static_cast<std::size_t>(way)] = path;
}

} // namespace tarnovela::dsp
