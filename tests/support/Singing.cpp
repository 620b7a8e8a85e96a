#include "support/Singing.h"

#include <juce_dsp/juce_dsp.h>

#include <bit>
#include <complex>
#include <numbers>

namespace tarnovela::test {
namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;
constexpr double vowelPeakHz = 2000.0;
constexpr double lowestVoiceHz = 50.0;

/// The falling spectrum of the glottis, through the resonances of the mouth.
std::complex<double> vowelResponse(double frequencyHz) {
    struct Formant {
        double centreHz, bandwidthHz;
    };
    std::complex<double> response = 1.0 / std::complex{1.0, frequencyHz / 300.0};
    for (const auto [centreHz, bandwidthHz] : {Formant{600, 200}, Formant{vowelPeakHz, 200}, Formant{3600, 300}})
        response /=
            std::complex{1.0 - std::pow(frequencyHz / centreHz, 2), frequencyHz * bandwidthHz / (centreHz * centreHz)};
    return response;
}

/// Within a bin or so: the first peak that comes within 25 dB of the highest.
double lowestPartialHz(Samples signal, double sampleRate) {
    const std::size_t size = std::bit_floor(signal.size());
    Signal bins(signal.begin(), signal.begin() + static_cast<std::ptrdiff_t>(size));
    juce::dsp::WindowingFunction<float>{size, juce::dsp::WindowingFunction<float>::blackmanHarris}
        .multiplyWithWindowingTable(bins.data(), size);
    bins.resize(2 * size);
    juce::dsp::FFT{std::countr_zero(size)}.performFrequencyOnlyForwardTransform(bins.data(), true);

    const double strong = *std::max_element(bins.begin(), bins.end()) * gainOf(-25.0);
    auto bin = static_cast<std::size_t>(lowestVoiceHz / sampleRate * static_cast<double>(size));
    while (bin < size / 2 && (bins[bin] < strong || bins[bin] < bins[bin + 1])) ++bin;
    return static_cast<double>(bin) * sampleRate / static_cast<double>(size);
}

struct Harmonic {
    double hz, db;
};

/// How unlike the shifted vowel the harmonics are, whatever their overall level.
double misfit(const std::vector<Harmonic>& harmonics, double semitones) {
    double sum = 0.0, sumOfSquares = 0.0;
    for (const auto [hz, db] : harmonics) {
        const double errorDb = db - dbOf(std::abs(vowelResponse(hz / std::exp2(semitones / 12.0))));
        sum += errorDb;
        sumOfSquares += errorDb * errorDb;
    }
    return sumOfSquares - sum * sum / static_cast<double>(harmonics.size());
}

} // namespace

double hzOfPitch(double pitch) { return 440.0 * std::exp2((pitch - 69.0) / 12.0); }

double pitchOfHz(double frequencyHz) { return 69.0 + 12.0 * std::log2(frequencyHz / 440.0); }

Signal vowel(double fundamentalHz, double seconds, double sampleRate) {
    Signal signal = silence(seconds, sampleRate);
    for (double hz = fundamentalHz; hz < std::min(8000.0, 0.45 * sampleRate); hz += fundamentalHz) {
        const std::complex<double> turn = std::polar(1.0, twoPi * hz / sampleRate);
        std::complex<double> phasor = vowelResponse(hz);
        for (float& sample : signal) sample += static_cast<float>(std::exchange(phasor, phasor * turn).real());
    }
    return scaled(signal, -20.0 - rmsDb(signal));
}

double measuredPitch(Samples signal, double sampleRate) {
    double hz = lowestPartialHz(signal, sampleRate);

    // The window's main lobe is a parabola in decibels, very nearly, and ever more so towards its top.
    const double binHz = sampleRate / static_cast<double>(signal.size());
    for (const double spanHz : {binHz, 0.1 * binHz}) {
        const double below = toneDb(signal, hz - spanHz, sampleRate), above = toneDb(signal, hz + spanHz, sampleRate);
        hz += spanHz * 0.5 * (above - below) / (2.0 * toneDb(signal, hz, sampleRate) - above - below);
    }
    return pitchOfHz(hz);
}

double measuredFormantShift(Samples signal, double fundamentalHz, double sampleRate) {
    // The harmonics are too far apart to show the top of the peak, so the vowel's known shape is fitted to them.
    std::vector<Harmonic> harmonics;
    for (double hz = fundamentalHz; hz < 1.5 * vowelPeakHz; hz += fundamentalHz)
        if (hz > vowelPeakHz / 1.5) harmonics.push_back({hz, toneDb(signal, hz, sampleRate)});

    double best = 0.0;
    for (double semitones = -6.0; semitones <= 6.0; semitones += 0.01)
        if (misfit(harmonics, semitones) < misfit(harmonics, best)) best = semitones;
    return best;
}

} // namespace tarnovela::test
