/*
 * Compares the real transform with JUCE's in both directions, checks that its inverse undoes it
 * without further scaling, and compares the transform for even signals with the general one. The
 * data are transformed in place, so each test keeps or makes a second copy before it starts.
 * Spectra are pairs of real and imaginary parts, size / 2 + 1 of them, and therefore need size + 2
 * floats.
 */
#include "DSP/RealFft.h"
#include "support/Measurements.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

namespace tarnovela::test {
namespace {

/// Rounding alone parts the two transforms, and a float carries about 150 dB.
constexpr double agreementDb = -120.0;

Signal noiseOfLength(int size, std::uint32_t seed) {
    // One second of noise is longer than the sizes used here; a greater size would be padded with
    // zeros.
    Signal signal = noise(-6, 1.0, testRate, seed);
    signal.resize(size);
    return signal;
}

TEST(RealFft, AgreesWithTheFrameworksTransformInBothDirections) {
    for (const int order : {5, 6, 7, 10, 11, 12}) {
        const int size = 1 << order;
        juce::dsp::FFT framework{order};
        dsp::RealFft ours;
        ours.prepare(size);

        // JUCE works in a buffer of twice the size, so both copies get that length, though just
        // the first size + 2 floats are compared.
        Signal theirs = noiseOfLength(2 * size, 1), mine = theirs;
        framework.performRealOnlyForwardTransform(theirs.data(), true);
        ours.forward(mine.data());
        const Samples spectrum = Samples{mine}.first(size + 2);
        EXPECT_LT(residualDb(spectrum, Samples{theirs}.first(size + 2)), agreementDb) << size << " forward";

        // A spectrum of no real signal: the transforms must ignore the imaginary parts at both ends alike.
        theirs = noiseOfLength(2 * size, 2);
        mine = theirs;
        framework.performRealOnlyInverseTransform(theirs.data());
        ours.inverse(mine.data());
        EXPECT_LT(residualDb(Samples{mine}.first(size), Samples{theirs}.first(size)), agreementDb) << size << " back";
    }
}

TEST(RealFft, ItsInverseGivesTheSignalBack) {
    for (const int size : {32, 1024}) {
        dsp::RealFft transform;
        transform.prepare(size);
        // The two extra floats make room for the spectrum and are no part of the signal that must
        // come back.
        const Signal signal = noiseOfLength(size + 2, 3);
        Signal data = signal;
        transform.forward(data.data());
        transform.inverse(data.data());
        EXPECT_LT(residualDb(Samples{data}.first(size), Samples{signal}.first(size)), agreementDb) << size;
    }
}

TEST(EvenFft, AgreesWithTheWholeTransformOfTheEvenSignal) {
    for (const int size : {64, 256, 1024, 4096}) {
        dsp::EvenFft even;
        even.prepare(size);
        dsp::RealFft whole;
        whole.prepare(size);

        // With a large mean, like the logarithm of a spectrum.
        Signal half = noiseOfLength(size / 2 + 1, 4);
        for (float& x : half) x = 4.0f * x - 12.0f;
        Signal full(size + 2);
        // Mirrors the half around size / 2: with 64 points, sample 63 repeats sample 1 and sample
        // 32 stands alone.
        for (int n = 0; n < size; ++n) full[n] = half[std::min(n, size - n)];
        whole.forward(full.data());
        Signal realParts(half.size());
        // An even real signal has a real spectrum, so the imaginary parts carry nothing but
        // rounding and are skipped.
        for (std::size_t k = 0; k < half.size(); ++k) realParts[k] = full[2 * k];

        // Overwrites half, so the full signal has to be built from it beforehand.
        even.transform(half.data());
        EXPECT_LT(residualDb(half, realParts), agreementDb) << size;
    }
}

} // namespace
} // namespace tarnovela::test
