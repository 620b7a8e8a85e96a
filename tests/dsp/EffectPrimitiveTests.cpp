/*
 * Holds the small signal blocks beneath the effects to plain references: a closed formula, the
 * standard library, or the one-at-a-time version of a vector routine. Most cases run both sides
 * over the same input and keep the largest error, or compare the two signals as a residual in dB.
 * Blocks that keep state need a reference in the same state, so both sides start alike and advance
 * in step. Vector lanes are given different values, so that a swapped lane shows. Equality is
 * asked where the fast path does the same arithmetic, and a tolerance where it does not.
 */
#include "DSP/AdaaTanh.h"
#include "DSP/DelayLine.h"
#include "DSP/Mod/ModDsp.h"
#include "DSP/QuickAdaaTanh.h"
#include "DSP/Random.h"
#include "DSP/Space/ReverbLanes.h"
#include "DSP/Space/Tape.h"
#include "DSP/SvfSection.h"
#include "support/Measurements.h"

#include <gtest/gtest.h>

namespace tarnovela::test {
namespace {

using namespace dsp;

// Takes the signal by value and overwrites that copy in order, so a process with state hears the
// samples in sequence and the caller's signal stays as it was.
template <typename Process> Signal mapped(Signal signal, Process&& process) {
    for (float& x : signal) x = static_cast<float>(process(x));
    return signal;
}

TEST(DelayLine, ReadsBetweenSamplesAndWithinItsLimits) {
    DelayLine line;
    line.prepare(50);
    // Each sample is the square of its age at the end of the loop, so a read at delay d should
    // give d squared, and the newest sample has delay 1.
    for (int age = 100; age >= 1; --age) line.push(static_cast<float>(age * age));

    // The cubic follows a parabola exactly.
    struct Case {
        double asked, read;
    };
    // Delays outside the range are clamped: -3 reads at 2 and gives 4, while 1e9 reads at 60 and
    // gives 3600. The fractional cases have squares a float holds exactly, such as 36.25 squared,
    // 1314.0625, so equality is fair.
    for (const auto [asked, read] : {Case{10, 10}, Case{10.5, 10.5}, Case{36.25, 36.25}, Case{-3, 2}, Case{1e9, 60}})
        EXPECT_EQ(line.readCubic(asked), read * read) << asked;
}

TEST(DelayLine, ReadsFourPlacesAtOnceAsOneAtATime) {
    DelayLine first, second;
    first.prepare(64);
    second.prepare(64);
    for (int i = 0; i < 100; ++i) {
        first.push(static_cast<float>(std::sin(0.3 * i)));
        second.push(static_cast<float>(std::cos(0.7 * i)));
    }
    // The third set lies where the ring wraps between the four neighbours.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const std::array<double, floatLanes> delays :
         {std::array{2.0, 10.5, 33.3, 60.0}, std::array{-5.0, 1e9, 2.75, 17.125}, std::array{34.9, 35.5, 36.0, 37.25},
          std::array{nan, 3.5, 0.0, 61.0}}) {
        // Lanes 0 and 3 read one line and lanes 1 and 2 the other, so a mix-up of lines shows. As
        // NaN equals nothing, not even itself, the NaN delay has to yield an ordinary number for
        // this to pass.
        const auto together = lanesOf(readCubic({&first, &second, &second, &first}, delays));
        EXPECT_EQ(together, (std::array{first.readCubic(delays[0]), second.readCubic(delays[1]),
                                        second.readCubic(delays[2]), first.readCubic(delays[3])}));
        // placesOf takes two delays at a time, so the four are checked as lanes 0 and 1, then
        // lanes 2 and 3.
        for (const std::size_t lane : {0u, 2u}) {
            const auto paired = placesOf(first, {delays[lane], delays[lane + 1]});
            for (const std::size_t each : {0u, 1u}) {
                const DelayLine::CubicPlace alone = first.placeOf(delays[lane + each]);
                EXPECT_EQ(paired[each].whole, alone.whole) << delays[lane + each];
                EXPECT_EQ(paired[each].fraction, alone.fraction) << delays[lane + each];
            }
        }
    }
}

TEST(SvfSection, AllPassIsTheFilterItWasDesignedFrom) {
    // The plain all-pass, from the state-variable outputs.
    SvfSection rearranged{designSvf(700.0, 0.6, testRate)}, plain = rearranged;
    Signal fast, reference;
    // Both sections must hear every sample, since each output depends on the state left by those
    // before. The copy was made before the first sample, so they start equal.
    for (const float x : speech(0.5)) {
        fast.push_back(static_cast<float>(rearranged.allPass(x)));
        reference.push_back(static_cast<float>(x - 4.0 * plain.coefficients.R * plain.tick(x).bp));
    }
    EXPECT_LT(residualDb(fast, reference), -130.0);
}

TEST(SvfSection, HasTheResponseItWasDesignedFor) {
    // A new section for each measurement starts from rest. The first 0.1 s is left out, so that
    // the filter's settling does not count towards the tone's level.
    const auto gainDb = [](double (SvfSection::*output)(double), double toneHz) {
        SvfSection section{designSvf(1000.0, 2.0, testRate)};
        const Signal filtered = mapped(sine(toneHz, 0.0, 0.5), [&](double x) { return (section.*output)(x); });
        return toneDb(between(filtered, 0.1, 0.5), toneHz);
    };
    // With a Q of 2 the low-pass gain at the cutoff is 2, or 6.02 dB. A decade below it the
    // high-pass falls by about 40 dB, and the band-pass peaks at 1.
    EXPECT_NEAR(gainDb(&SvfSection::lowPass, 1000.0), 6.02, 0.05);
    EXPECT_NEAR(gainDb(&SvfSection::highPass, 100.0), -39.9, 0.1);
    EXPECT_NEAR(gainDb(&SvfSection::bandPass, 1000.0), 0.0, 0.05);
    for (const double hz : {200.0, 1000.0, 9000.0}) EXPECT_NEAR(gainDb(&SvfSection::allPass, hz), 0.0, 0.05);
}

TEST(AdaaTanh, SaturatesLikeTanhWithLessAliasing) {
    AdaaTanh clipper;
    for (const double x : {0.5, -1e6}) {
        // This first call makes x the previous sample. The second then sees no step between
        // samples, where a difference quotient would be 0 / 0, and has to give tanh(x) itself.
        clipper.process(x);
        EXPECT_DOUBLE_EQ(clipper.process(x), std::tanh(x));
    }

    // The ninth harmonic of 5 kHz folds down to 3 kHz.
    const Signal loud = sine(5000.0, 18.0, 0.5);
    // The third harmonic of a steep clipper is expected, but 3 kHz is no multiple of 5 kHz, so
    // whatever is measured there is aliasing.
    const double plainDb = toneDb(mapped(loud, [](double x) { return std::tanh(x); }), 3000.0);
    EXPECT_LT(toneDb(mapped(loud, [&](double x) { return clipper.process(x); }), 3000.0), plainDb - 15.0);
}

TEST(AdaaTanh, TwoChannelsSideBySideSaturateAsOneDoes) {
    // A loud sine on one side, and on the other a signal that often stands still, where the quotient is not used.
    const Signal left = sine(3000.0, 12.0, 0.2);
    Signal right = noise(6.0, 0.2);
    // Holds the first of every seven samples: at i = 9 it copies right[7]. Working in place is
    // fine, as the index read is a multiple of 7 and keeps its own value.
    for (std::size_t i = 0; i < right.size(); ++i) right[i] = right[i - i % 7];

    AdaaTanh leftClipper, rightClipper;
    AdaaTanhPair pair;
    Signal plain, paired;
    for (std::size_t i = 0; i < left.size(); ++i) {
        const auto [a, b] = lanesOf(pair.process({left[i], right[i]}));
        // Both sides go into one interleaved signal, in the same order as the plain one, so a
        // single residual judges the two channels.
        paired.insert(paired.end(), {static_cast<float>(a), static_cast<float>(b)});
        plain.insert(plain.end(), {static_cast<float>(leftClipper.process(left[i])),
                                   static_cast<float>(rightClipper.process(right[i]))});
    }
    EXPECT_LT(residualDb(paired, plain), -120.0);
}

TEST(AdaaTanh, PairedAntiderivativeKeepsToTheLibrarysWithinAFewUlps) {
    // Small arguments too, where the result is a difference of two numbers near ln 2.
    double largestUlps = 0.0;
    for (double x = -40.0; x < 40.0; x += 0.000917) {
        for (const double at : {x, x * 1e-5}) {
            const double plain = AdaaTanh::logCosh(at);
            // Log cosh is even, so the lane given -at must match the plain value at +at. That
            // checks the handling of the sign along with the accuracy.
            const double paired = lanesOf(AdaaTanhPair::logCosh({at, -at}))[1];
            // The unit is the spacing of doubles at the result, but no finer than at 1. Near zero
            // the error is thus held to an absolute bound, since subtracting ln 2 cancels the
            // leading digits there.
            const double ulp = std::nextafter(std::max(plain, 1.0), 1e300) - std::max(plain, 1.0);
            largestUlps = std::max(largestUlps, std::abs(paired - plain) / ulp);
        }
    }
    EXPECT_LT(largestUlps, 4.0);
    // At the edges no tolerance is given: exactly 0 at 0, the library's own value at 1e6, and
    // infinity and NaN passed through.
    EXPECT_EQ(lanesOf(AdaaTanhPair::logCosh(0.0))[0], 0.0);
    EXPECT_EQ(lanesOf(AdaaTanhPair::logCosh(1e6))[0], AdaaTanh::logCosh(1e6));
    EXPECT_TRUE(std::isinf(lanesOf(AdaaTanhPair::logCosh(std::numeric_limits<double>::infinity()))[0]));
    EXPECT_TRUE(std::isnan(lanesOf(AdaaTanhPair::logCosh(std::numeric_limits<double>::quiet_NaN()))[0]));
}

TEST(AdaaTanh, PairSaturatesHugeAndStillSamplesAsTheLibraryDoes) {
    // A runaway loop can hold the same enormous value for a while; the step between samples is then too short to divide
    // by.
    for (const double x : {-1e19, -45.0, 0.25, 45.0, 1e19}) {
        // A new pair for each value keeps the last one from being the previous sample. The two
        // equal calls then bring about a step of zero.
        AdaaTanhPair pair;
        pair.process(x);
        EXPECT_EQ(lanesOf(pair.process(x))[0], std::tanh(x)) << x;
    }
    AdaaTanhPair pair;
    // NaN must come out as NaN, not be turned into a plausible number by a comparison that is
    // false for it.
    pair.process(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(lanesOf(pair.process(std::numeric_limits<double>::quiet_NaN()))[0]));
}

TEST(RotatingSine, StaysOnTheSineOfItsPhasorForMinutes) {
    // Two slow rates and a fast one of 0.3 turns per sample. A rotation builds each value on the
    // last, so rounding errors can pile up, and they do so differently at each rate.
    for (const Phasor phasor : {Phasor{0.0, 0.55 / testRate}, Phasor{0.37, 7.9 / testRate}, Phasor{0.9, 0.3}}) {
        RotatingSine rotating;
        rotating.start(phasor);
        Phasor plain = phasor;
        double largestError = 0.0;
        // That is 2,880,000 steps, a minute at 48 kHz. The error is taken at every step, so a
        // passing drift counts too.
        for (int i = 0; i < 60 * 48000; ++i)
            largestError = std::max(largestError, std::abs(rotating.next() - std::sin(twoPi * plain.next())));
        EXPECT_LT(largestError, 1e-9) << phasor.increment;
    }
}

TEST(LfoShape, ShapesTwoPhasesAtOnceAsOneAtATime) {
    double largestError = 0.0;
    for (const LfoShape shape : {LfoShape::sine, LfoShape::triangle, LfoShape::optical}) {
        for (double phase = -1.3; phase < 2.7; phase += 0.000731) {
            // The second lane runs a quarter turn ahead, so the two rarely hold the same value.
            // The range from -1.3 to 2.7 takes in negative phases and several whole turns.
            const auto [first, second] = lanesOf(lfoShape(shape, Double2{phase, phase + 0.25}));
            largestError = std::max({largestError, std::abs(first - lfoShape(shape, phase)),
                                     std::abs(second - lfoShape(shape, phase + 0.25))});
        }
    }
    EXPECT_LT(largestError, 1e-12);
}

TEST(LfoShape, AllShapesRiseAndFallTogether) {
    for (const LfoShape shape : {LfoShape::sine, LfoShape::triangle, LfoShape::optical}) {
        // Whole turns drop out: 3.25 is the peak at 0.25, and -0.25 is the trough at 0.75.
        EXPECT_NEAR(lfoShape(shape, 3.25), 1.0, 1e-12);
        EXPECT_NEAR(lfoShape(shape, -0.25), -1.0, 1e-12);
    }
    // The triangle is halfway up an eighth of a turn in. The optical shape is still at -0.5 where
    // the other two cross zero.
    EXPECT_NEAR(lfoShape(LfoShape::triangle, 0.125), 0.5, 1e-12);
    EXPECT_NEAR(lfoShape(LfoShape::optical, 0.0), -0.5, 1e-12);
}

TEST(LfoLanes, FollowPhasorsThatTurnOverWithinAControlInterval) {
    // The last phasor passes 1 on its first step, 0.9999 + 0.01, and the third on its second, 0.99
    // + 0.014. Both therefore turn over inside the first interval.
    PerLane<Phasor> phasors{{{0.0, 1e-3}, {0.5, 3e-3}, {0.99, 7e-3}, {0.9999, 0.01}}};
    LfoLanes lanes;
    lanes.start(phasors);
    double largestError = 0.0;
    for (int interval = 0; interval < 100; ++interval) {
        // Called once ahead of each run of reverbControlSamples values. The plain phasors are
        // stepped one sample at a time throughout, so any drift between intervals stays in the
        // error.
        lanes.catchUp();
        for (int i = 0; i < reverbControlSamples; ++i) {
            const auto values = lanesOf(lanes.next());
            for (int k = 0; k < floatLanes; ++k)
                largestError = std::max(largestError, std::abs(values[k] - parabolicSine(phasors[k].next())));
        }
    }
    EXPECT_LT(largestError, 1e-5);
}

TEST(SlowNoiseLanes, RoundAsFourSlowNoisesAlone) {
    PerLane<SlowNoise> alone;
    for (int k = 0; k < floatLanes; ++k) alone[k].prepare(7 * k + 1, 3.0 * (k + 1), testRate);
    // One extra step puts this source out of time with the other three, so the lanes cannot pass
    // by assuming a common position.
    alone[2].next();
    PerLane<SlowNoise> stored = alone;
    for (int run = 0; run < 3; ++run) {
        // Each run builds its lanes from what the last one stored, while the plain sources simply
        // run on. State lost in storeInto would show in the second run.
        SlowNoiseLanes lanes{stored};
        for (int i = 0; i < 200; ++i) {
            const auto values = lanesOf(lanes.next());
            for (int k = 0; k < floatLanes; ++k) ASSERT_EQ(values[k], static_cast<float>(alone[k].next())) << i;
        }
        lanes.storeInto(stored);
    }
}

TEST(SlowNoise, HasUnitLevelAtAnyBandwidth) {
    for (const double hz : {12.0, 300.0}) {
        SlowNoise source;
        source.prepare(1, hz, testRate);
        // The silence only sets how many values are drawn, 20 s of them. A level measured on noise
        // as slow as 12 Hz needs that long to come within half a dB.
        EXPECT_NEAR(rmsDb(mapped(silence(20.0), [&](double) { return source.next(); })), 0.0, 0.5) << hz;
    }
}

TEST(QuickAdaaTanhPair, KeepsToThePlainAntiderivativeToAFewUlps) {
    const auto lane = [](Double2 x) { return lanesOf(x)[1]; };
    // The antiderivative has to be right to an ulp or two: the saturation divides differences of it.
    const auto ulps = [](double quick, double plain) {
        // One ulp is taken as epsilon times the value, but at least epsilon, so results under 1
        // are held to an absolute error and zero does not divide by zero.
        return std::abs(quick - plain) / std::max(std::numeric_limits<double>::epsilon(),
                                                  std::abs(plain) * std::numeric_limits<double>::epsilon());
    };
    constexpr int count = 100001;
    double largestUlps = 0.0;
    for (int i = 0; i < count; ++i) {
        // An odd count puts a point exactly on 0, at i = 50000, and the ends on -25 and 25.
        const double x = -25.0 + 50.0 * i / (count - 1);
        largestUlps = std::max(largestUlps, ulps(lane(QuickAdaaTanhPair::logCosh({0.0, x})), AdaaTanh::logCosh(x)));
    }
    EXPECT_LE(largestUlps, 4.0);
    EXPECT_EQ(lane(QuickAdaaTanhPair::logCosh({1.0, 0.0})), 0.0);
    EXPECT_TRUE(std::isinf(lane(QuickAdaaTanhPair::logCosh({0.0, std::numeric_limits<double>::infinity()}))));
    EXPECT_TRUE(std::isnan(lane(QuickAdaaTanhPair::logCosh({0.0, std::numeric_limits<double>::quiet_NaN()}))));
}

/// The windowed sinc worked out in full at every tap, as the interpolator's tables stand for it.
double plainSincRead(const SampleRing& ring, double index, double rate) {
    constexpr double beta = 10.06126;
    constexpr int crossings = SincInterpolator::zeroCrossings;
    const auto weight = [](double x) {
        // Outside the window the square root below would have a negative argument, so the kernel
        // stops here.
        if (std::abs(x) >= crossings) return 0.0;
        const double sinc = x == 0.0 ? 1.0 : std::sin(pi * x) / (pi * x);
        return sinc * besselI0(beta * std::sqrt(1.0 - (x / crossings) * (x / crossings))) / besselI0(beta);
    };
    // Rounding down, not towards zero, keeps the fraction in [0, 1) for negative indices too:
    // -0.37 gives base -1 and fraction 0.63.
    const double base = std::floor(index), fraction = index - base;
    double sum = 0.0, weights = 0.0;
    // Six times the zero crossings on either side covers the stretched kernel up to a rate of 6.
    // Taps beyond its reach weigh 0 and do no harm.
    for (int k = -2 * crossings * 3; k <= 2 * crossings * 3; ++k) {
        // Dividing by the rate widens the kernel, which lowers its cutoff: at rate 2, a tap 6
        // samples away gets the weight of one 3 away.
        const double w = weight((k - fraction) / rate);
        sum += w * ring[static_cast<std::int64_t>(base) + k];
        weights += w;
    }
    // Dividing by the sum of the weights makes a constant signal read back as itself at any
    // fraction and rate.
    return sum / weights;
}

/// A ring of `size` samples of `signal`, from `start` on.
SampleRing ringOf(const Signal& signal, int size, std::size_t start) {
    SampleRing ring;
    ring.prepare(size);
    // The signal must hold at least start + size samples, as nothing here checks it.
    for (std::size_t i = 0; i < static_cast<std::size_t>(size); ++i)
        ring[static_cast<std::int64_t>(i)] = signal[i + start];
    return ring;
}

SampleRing ringOfSpeech(int size, std::size_t start) {
    return ringOf(speech(static_cast<double>(start + static_cast<std::size_t>(size)) / testRate), size, start);
}

TEST(SincInterpolator, ReadsAsTheFullKernelWouldAtAnyFractionAndRate) {
    // Speech, and white noise, which has as much in the top octave as anywhere, where kernels differ most.
    const std::array rings{ringOfSpeech(4096, 1000), ringOf(noise(-6.0, 0.1), 4096, 0)};

    // The start of the ring is read across its end as well.
    const SincInterpolator sinc;
    for (const SampleRing& ring : rings)
        for (const double rate : {1.0, 1.0001, 1.0004, 1.0019, 1.0039, 1.0041, 1.01, 1.5, 2.9}) {
            Signal read, plain;
            // A step of 0.37 lands on many different fractions, and the negative indices wrap
            // round to the ring's end.
            for (double index = -200.0; index < 300.0; index += 0.37) {
                read.push_back(static_cast<float>(sinc.readSinc(ring, index, rate)));
                plain.push_back(static_cast<float>(plainSincRead(ring, index, rate)));
            }
            EXPECT_LT(residualDb(read, plain), -100.0) << rate;
        }
}

/// The stretched kernel from the table one tap at a time: each weight a straight line between two entries, even taps
/// summed apart from odd ones.
double tableSincRead(const SampleRing& ring, double index, double rate) {
    constexpr int crossings = SincInterpolator::zeroCrossings, steps = 256;
    static const std::vector<float> table = [] {
        // The two extra entries stay 0, so a position just past the last crossing still has a
        // right-hand neighbour to interpolate towards.
        std::vector<float> entries(crossings * steps + 2, 0.0f);
        // Set by hand, because the formula would give 0 / 0 here.
        entries[0] = 1.0f;
        for (int i = 1; i < crossings * steps; ++i) {
            const double x = static_cast<double>(i) / steps, t = x / crossings;
            const double window = besselI0(10.06126 * std::sqrt(1.0 - t * t)) / besselI0(10.06126);
            entries[i] = static_cast<float>(std::sin(pi * x) / (pi * x) * window);
        }
        return entries;
    }();
    const auto weight = [](double u) {
        // Written as a negation so that NaN also gives 0, before the conversion to int, which is
        // undefined for it.
        if (!(u < static_cast<double>(table.size() - 1))) return 0.0f;
        const int i = static_cast<int>(u);
        return table[i] + static_cast<float>(u - i) * (table[i + 1] - table[i]);
    };
    const double base = std::floor(index), fraction = index - base, reach = crossings * rate;
    std::array<double, 2> sums{}, weights{};
    // Takes the taps strictly within reach. With a reach of 10.5 and a fraction of 0.25, k runs
    // from -10 to 10. The lane alternates from the first tap taken, whatever the parity of k.
    for (int k = static_cast<int>(std::floor(fraction - reach)) + 1, lane = 0; k < std::ceil(reach + fraction);
         ++k, lane ^= 1) {
        const double w = weight(std::abs(k - fraction) * (steps / rate));
        sums[lane] += w * ring[static_cast<std::int64_t>(base) + k];
        weights[lane] += w;
    }
    // Floating-point sums depend on their order, so the two partial sums are joined only here.
    // Adding all taps in one run could differ in the last bit.
    return (sums[0] + sums[1]) / (weights[0] + weights[1]);
}

TEST(SincInterpolator, ReadsFasterThanTheTapeBitForBitAsTapByTap) {
    const SampleRing ring = ringOfSpeech(1024, 2000);

    const SincInterpolator sinc;
    for (const double rate : {1.004, 1.0131, 1.37, 2.0, 2.999, 3.0})
        for (double index = -150.0; index < 150.0; index += 0.731)
            ASSERT_EQ(sinc.readSinc(ring, index, rate), tableSincRead(ring, index, rate)) << rate << " " << index;
}

TEST(SincInterpolator, IsCleanBetweenSamplesAndFiltersWhenReadingFast) {
    EXPECT_NEAR(besselI0(10.0), 2815.716628, 1e-5);

    constexpr double radiansPerSample = twoPi * 17000.0 / testRate;
    SampleRing ring;
    ring.prepare(256);
    // 256 samples are not a whole number of periods, so the ring has a seam at its end. The reads
    // stay near index 128, well away from it.
    for (int i = 0; i < 256; ++i) ring[i] = static_cast<float>(std::sin(radiansPerSample * i));

    const SincInterpolator sinc;
    for (const double index : {128.0, 128.3, 130.77}) {
        EXPECT_NEAR(sinc.readSinc(ring, index, 1.0), std::sin(radiansPerSample * index), 1e-4);
        // Read at twice the speed, 17 kHz would become 34 kHz, above half the sample rate, so the
        // stretched kernel has to remove it.
        EXPECT_NEAR(sinc.readSinc(ring, index, 2.0), 0.0, 1e-4);
    }
}

} // namespace
} // namespace tarnovela::test
