#include "DSP/AdaaTanh.h"
#include "DSP/DelayLine.h"
#include "DSP/Mod/ModDsp.h"
#include "DSP/Random.h"
#include "DSP/Space/ReverbLanes.h"
#include "DSP/Space/Tape.h"
#include "DSP/SvfSection.h"
#include "support/Measurements.h"

#include <gtest/gtest.h>

namespace tarnovela::test {
namespace {

using namespace dsp;

template <typename Process> Signal mapped(Signal signal, Process&& process) {
    for (float& x : signal) x = static_cast<float>(process(x));
    return signal;
}

TEST(DelayLine, ReadsBetweenSamplesAndWithinItsLimits) {
    DelayLine line;
    line.prepare(50);
    for (int age = 100; age >= 1; --age) line.push(static_cast<float>(age * age));

    // The cubic follows a parabola exactly.
    struct Case {
        double asked, read;
    };
    for (const auto [asked, read] : {Case{10, 10}, Case{10.5, 10.5}, Case{36.25, 36.25}, Case{-3, 2}, Case{1e9, 60}})
        EXPECT_EQ(line.readCubic(asked), read * read) << asked;
}

TEST(SvfSection, HasTheResponseItWasDesignedFor) {
    const auto gainDb = [](double (SvfSection::*output)(double), double toneHz) {
        SvfSection section{designSvf(1000.0, 2.0, testRate)};
        const Signal filtered = mapped(sine(toneHz, 0.0, 0.5), [&](double x) { return (section.*output)(x); });
        return toneDb(between(filtered, 0.1, 0.5), toneHz);
    };
    EXPECT_NEAR(gainDb(&SvfSection::lowPass, 1000.0), 6.02, 0.05);
    EXPECT_NEAR(gainDb(&SvfSection::highPass, 100.0), -39.9, 0.1);
    EXPECT_NEAR(gainDb(&SvfSection::bandPass, 1000.0), 0.0, 0.05);
    for (const double hz : {200.0, 1000.0, 9000.0}) EXPECT_NEAR(gainDb(&SvfSection::allPass, hz), 0.0, 0.05);
}

TEST(AdaaTanh, SaturatesLikeTanhWithLessAliasing) {
    AdaaTanh clipper;
    for (const double x : {0.5, -1e6}) {
        clipper.process(x);
        EXPECT_DOUBLE_EQ(clipper.process(x), std::tanh(x));
    }

    // The ninth harmonic of 5 kHz folds down to 3 kHz.
    const Signal loud = sine(5000.0, 18.0, 0.5);
    const double plainDb = toneDb(mapped(loud, [](double x) { return std::tanh(x); }), 3000.0);
    EXPECT_LT(toneDb(mapped(loud, [&](double x) { return clipper.process(x); }), 3000.0), plainDb - 15.0);
}

TEST(LfoShape, AllShapesRiseAndFallTogether) {
    for (const LfoShape shape : {LfoShape::sine, LfoShape::triangle, LfoShape::optical}) {
        EXPECT_NEAR(lfoShape(shape, 3.25), 1.0, 1e-12);
        EXPECT_NEAR(lfoShape(shape, -0.25), -1.0, 1e-12);
    }
    EXPECT_NEAR(lfoShape(LfoShape::triangle, 0.125), 0.5, 1e-12);
    EXPECT_NEAR(lfoShape(LfoShape::optical, 0.0), -0.5, 1e-12);
}

TEST(LfoLanes, FollowPhasorsThatTurnOverWithinAControlInterval) {
    PerLane<Phasor> phasors{{{0.0, 1e-3}, {0.5, 3e-3}, {0.99, 7e-3}, {0.9999, 0.01}}};
    LfoLanes lanes;
    lanes.start(phasors);
    double largestError = 0.0;
    for (int interval = 0; interval < 100; ++interval) {
        lanes.catchUp();
        for (int i = 0; i < reverbControlSamples; ++i) {
            const auto values = lanesOf(lanes.next());
            for (int k = 0; k < floatLanes; ++k)
                largestError = std::max(largestError, std::abs(values[k] - parabolicSine(phasors[k].next())));
        }
    }
    EXPECT_LT(largestError, 1e-5);
}

TEST(SlowNoise, HasUnitLevelAtAnyBandwidth) {
    for (const double hz : {12.0, 300.0}) {
        SlowNoise source;
        source.prepare(1, hz, testRate);
        EXPECT_NEAR(rmsDb(mapped(silence(20.0), [&](double) { return source.next(); })), 0.0, 0.5) << hz;
    }
}

TEST(SincInterpolator, IsCleanBetweenSamplesAndFiltersWhenReadingFast) {
    EXPECT_NEAR(besselI0(10.0), 2815.716628, 1e-5);

    constexpr double radiansPerSample = twoPi * 17000.0 / testRate;
    SampleRing ring;
    ring.prepare(256);
    for (int i = 0; i < 256; ++i) ring[i] = static_cast<float>(std::sin(radiansPerSample * i));

    const SincInterpolator sinc;
    for (const double index : {128.0, 128.3, 130.77}) {
        EXPECT_NEAR(sinc.readSinc(ring, index, 1.0), std::sin(radiansPerSample * index), 1e-4);
        EXPECT_NEAR(sinc.readSinc(ring, index, 2.0), 0.0, 1e-4);
    }
}

} // namespace
} // namespace tarnovela::test
