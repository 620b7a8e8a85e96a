/*
 * Checks the equaliser against a second calculation of its curve, and its behaviour while settings
 * change. `drawnResponseDb` works out the level of a tone from formulas, and `measuredResponseDb`
 * reads it from an impulse response. The other tests mostly compare whole outputs, some bit for
 * bit. They rely on an order of calls: settings given before `prepare` hold from the first sample,
 * and those given after it are reached by a glide.
 */
#include "DSP/VocalEq.h"
#include "RunThrough.h"

#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <limits>

namespace tarnovela::test {
namespace {

using Complex = std::complex<double>;

// Sets before it prepares, so that a test starts with `initial` in force. A glide during an
// impulse response would mix two curves.
struct Eq : dsp::VocalEq {
    explicit Eq(const dsp::EqSettings& initial, double sampleRate = testRate, int maxBlockSize = 256) {
        setSettings(initial);
        prepare(sampleRate, maxBlockSize, 2);
    }
};

constexpr dsp::EqSettings busy{.lowCutHz = 120.0f,
                               .lowCutResonanceDb = 6.0f,
                               .low = {-5.0f, 200.0f, 1.2f},
                               .mid = {9.0f, 1800.0f, 4.0f},
                               .high = {-7.0f, 5000.0f, 0.5f},
                               .air = {12.0f, 20000.0f, 0.9f}};

/// The curve that the page draws: the analogue prototypes on a warped frequency axis.
double drawnResponseDb(const dsp::EqSettings& eq, double toneHz, double sampleRate) {
    // The tangent runs to infinity at half the sample rate and turns negative beyond, so corners
    // are held at 0.49 of the rate: 20000 Hz counts as 15680 Hz at a rate of 32000 Hz.
    const auto warped = [&](double hz) { return std::tan(dsp::pi * std::min(hz, 0.49 * sampleRate) / sampleRate); };
    const auto sAt = [&](double cornerHz) { return Complex{0.0, warped(toneHz) / warped(cornerHz)}; };
    const auto highPass = [s = sAt(eq.lowCutHz)](double q) { return s * s / (s * s + s / q + 1.0); };
    const auto bell = [&](const dsp::EqBandSettings& band) {
        // Half the decibels, because the bell reaches a * a at its centre, where s is i: for 9 dB,
        // `a` stands for 4.5 dB.
        const double a = gainOf(band.gainDb / 2.0), q = band.q;
        const Complex s = sAt(band.freqHz);
        return (s * s + s * a / q + 1.0) / (s * s + s / (a * q) + 1.0);
    };
    const auto shelf = [&](const dsp::EqBandSettings& band, bool isLow) {
        const double a = gainOf(band.gainDb / 2.0), q = band.q;
        // Inverting s mirrors the low shelf into a high one. The formula below tends to a * a, the
        // full gain, as s goes to zero, and to 1 as s grows.
        const Complex s = isLow ? sAt(band.freqHz) : 1.0 / sAt(band.freqHz);
        return a * (s * s + s * std::sqrt(a) / q + a) / (a * s * s + s * std::sqrt(a) / q + 1.0);
    };
    // Each high-pass has the magnitude q at its corner. The two constants multiply to 0.7071, or
    // -3 dB, so with 6 dB of resonance the low cut of `busy` stands at +3 dB at 120 Hz.
    return dbOf(std::abs(highPass(0.5411961) * highPass(1.30656296 * gainOf(eq.lowCutResonanceDb)) *
                         shelf(eq.low, true) * bell(eq.mid) * shelf(eq.high, false) * shelf(eq.air, false)));
}

double measuredResponseDb(const Signal& impulseResponse, double toneHz, double sampleRate) {
    const Complex turn = std::polar(1.0, dsp::twoPi * toneHz / sampleRate);
    Complex sum;
    // Horner's scheme: the result differs from the Fourier sum only by a factor of magnitude 1,
    // which `abs` removes.
    for (const double sample : impulseResponse) sum = sum * turn + sample;
    return dbOf(std::abs(sum));
}

TEST(VocalEq, SoundsAsItsCurveIsDrawn) {
    constexpr dsp::EqSettings extreme{.lowCutHz = 500.0f,
                                      .lowCutResonanceDb = -12.0f,
                                      .low = {18.0f, 60.0f, 0.3f},
                                      .mid = {-18.0f, 300.0f, 10.0f},
                                      .high = {18.0f, 2000.0f, 2.0f},
                                      .air = {-18.0f, 8000.0f, 0.3f}};
    for (const double sampleRate : {32000.0, testRate, 96000.0}) {
        for (const dsp::EqSettings& settings : {dsp::EqSettings{}, busy, extreme}) {
            Eq eq{settings, sampleRate};
            const Signal response = runThrough(eq, impulse(1.0, sampleRate));
            for (double toneHz = 20.0; toneHz < std::min(20000.0, 0.48 * sampleRate); toneHz *= 1.1) {
                const double drawnDb = drawnResponseDb(settings, toneHz, sampleRate);
                if (drawnDb <= -40.0) continue;
                ASSERT_NEAR(measuredResponseDb(response, toneHz, sampleRate), drawnDb, 0.01)
                    << toneHz << " Hz at " << sampleRate << ", low cut " << settings.lowCutHz;
            }
        }
    }
}

TEST(VocalEq, FadesOutToTheUntouchedInputAndComesBackWithClearFilters) {
    const Signal input = sine(50.0, -6.0, 0.1);
    Eq eq{busy};
    const Signal on = runThrough(eq, input);

    eq.setSettings({.on = false});
    const Signal fading = runThrough(eq, input);
    // Five whole periods of 50 Hz fit into 0.1 s, so the input itself has no step where the two
    // runs join.
    EXPECT_LT(largestStep(joined({on, fading})), 1.5 * largestStep(input));
    EXPECT_EQ(runThrough(eq, noise(0.0, 0.1)), noise(0.0, 0.1));

    eq.setSettings(busy);
    const Signal back = runThrough(eq, input);
    EXPECT_NEAR(back[10], input[10], 0.001);
    // `on` started with empty filters, so this match shows that nothing from before the pause is
    // left in them.
    EXPECT_LT(residualDb(between(back, 0.02, 0.1), between(on, 0.02, 0.1)), -120.0);
}

TEST(VocalEq, GlidesToNewSettingsAlikeInBlocksOfAnySize) {
    const Signal input = sine(1800.0, -20.0, 0.2);
    // `small` is prepared for 37 samples but gets blocks of 1000 below, so blocks above the
    // prepared size must work too.
    Eq small{{}, testRate, 37}, large{{}, testRate, 9600};
    small.setSettings(busy);
    large.setSettings(busy);

    const Signal output = runThrough(small, input, 1000);
    EXPECT_EQ(output, runThrough(large, input, 9600));
    EXPECT_LT(peakDb(between(output, 0.0, 0.002)), -19.0);
    EXPECT_NEAR(toneDb(between(output, 0.1, 0.2), 1800.0), -20.0 + drawnResponseDb(busy, 1800.0, testRate), 0.01);
}

TEST(VocalEq, ForgetsASampleThatIsNotFinite) {
    Eq eq{busy}, fresh{busy};
    // In a recursive filter an infinite sample would otherwise feed back into every later output.
    runThrough(eq, Signal{std::numeric_limits<float>::infinity()});
    EXPECT_EQ(runThrough(eq, noise(-6.0, 0.01)), runThrough(fresh, noise(-6.0, 0.01)));
}

/// Both channels go through the filters side by side, whether or not the controls glide.
TEST(VocalEq, GivesEachChannelOfAStereoSignalWhatItGivesThatChannelAlone) {
    const Signal voice = speech(1.0);
    const Signal other = scaled(delayed(voice, 5), -4.0);
    // Every control glides over the first 20 ms.
    dsp::EqSettings glidedTo = busy;
    glidedTo.lowCutHz = 80.0f;
    glidedTo.lowCutResonanceDb = -3.0f;
    for (auto* band : {&glidedTo.low, &glidedTo.mid, &glidedTo.high, &glidedTo.air})
        *band = {-band->gainDb, 1.5f * band->freqHz, 0.7f * band->q};

    std::array<Signal, 2> alone;
    for (int channel = 0; channel < 2; ++channel) {
        // Not `Eq`, which prepares two channels. The order of calls is the same, so both glide
        // from `busy`.
        dsp::VocalEq eq;
        eq.setSettings(busy);
        eq.prepare(testRate, 256, 1);
        eq.setSettings(glidedTo);
        alone[channel] = channelOf(runThrough(eq, toAudio(channel == 0 ? voice : other, 1)), 0);
    }
    // Stereo blocks shorter than the chain of sections take another way through it than long ones.
    for (const int blockSize : {256, 7, 5}) {
        // The drawn curve has six factors, and the block sizes 7 and 5 lie on either side of that.
        Eq eq{busy};
        eq.setSettings(glidedTo);
        const Audio stereo = runThrough(eq, toAudio(voice, other), blockSize);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ(alone[channel], channelOf(stereo, channel)) << blockSize << " " << channel;
    }
}

} // namespace
} // namespace tarnovela::test
