/*
 * Analyses the newest input and output of the Formant stage into envelopes, an output spectrum,
 * harmonic levels and formant frequencies. Each side goes from samples to a power spectrum and
 * from there to a log envelope, through one shared estimator. The drawn envelopes glide from tick
 * to tick, while the spectrum and the harmonics are measured afresh. Formants are sought in the
 * gliding input envelope, so it has to be updated first.
 */
#include "Editor/FormantScope.h"

#include "DSP/Formant/Spectrum.h"
#include "DSP/PeakFit.h"
#include "Editor/DisplayLevels.h"

#include <algorithm>

namespace tarnovela {
namespace {

constexpr float lowestHz = 100.0f;
constexpr float highestHz = 8000.0f;
constexpr int lastPoint = FormantScope::pointCount - 1;

constexpr float voicedLevelDb = -70.0f;
constexpr float voicedGlidePerTick = 0.5f;
constexpr float silentGlidePerTick = 0.15f;
constexpr float silentPower = 1e-20f;

constexpr int mostHarmonics = 80;
constexpr float harmonicReachBins = 1.5f;

constexpr std::size_t mostFormants = 4;
constexpr float lowestFormantHz = 200.0f;
constexpr float highestFormantHz = 5000.0f;
constexpr float leastProminenceDb = 2.0f;
constexpr int valleyReachPoints = 10;

/// Above this rate the transform takes twice the points, so that its bins stay about as narrow as at 44.1 and 48 kHz.
constexpr double highestRateForShortFftHz = 50000.0;
constexpr int shortFftOrder = 11;

/// The ratio between two frequencies that lie this many points apart.
float ratioOver(float points) { return std::pow(highestHz / lowestHz, points / lastPoint); }

float frequencyAt(int point, float offset = 0.0f) { return lowestHz * ratioOver(static_cast<float>(point) + offset); }

// Judges by level alone, not by pitch. Doubling the mean square makes a full-scale sine read 0 dB,
// so a sine of amplitude 0.001 reads -60 dB and passes. Silence, an empty vector and a NaN all
// fail the test of `energy > 0.0`, which also keeps zero out of the logarithm.
bool isVoiced(const std::vector<float>& samples) {
    double energy = 0.0;
    for (const double sample : samples) energy += sample * sample;
    return energy > 0.0 && 10.0 * std::log10(2.0 * energy / static_cast<double>(samples.size())) > voicedLevelDb;
}

/// How far a point stands above the shallower of the valleys on its two sides.
float prominenceDbAt(const FormantScope::Curve& curve, int point) {
    // Both ends are inclusive and are held inside the curve. The point itself belongs to both
    // sides, so the prominence is never negative: a peak at -20 dB between valleys at -30 and -23
    // dB stands out by 3 dB.
    const auto lowestOf = [&](int first, int last) {
        return *std::min_element(curve.begin() + std::max(first, 0), curve.begin() + std::min(last, lastPoint) + 1);
    };
    return curve[point] -
           std::max(lowestOf(point - valleyReachPoints, point), lowestOf(point, point + valleyReachPoints));
}

} // namespace

void FormantScope::Side::prepare(int size) {
    samples.assign(size, 0.0f);
    power.assign(size / 2 + 1, 0.0f);
    logEnvelope.assign(size / 2 + 1, 0.0f);
}

// Allocates everything that depends on the transform size. The curves restart at the floor because
// the envelopes glide on from their previous values.
void FormantScope::prepare(double sampleRate) {
    const int order = sampleRate <= highestRateForShortFftHz ? shortFftOrder : shortFftOrder + 1;
    preparedRate = sampleRate;
    fftSize = 1 << order;
    fft = std::make_unique<juce::dsp::FFT>(order);

    dsp::makeHannWindow(window, fftSize);
    windowGainDb = static_cast<float>(20.0 * std::log10(sineAmplitudePerMagnitude(window)));

    input.prepare(fftSize);
    output.prepare(fftSize);
    estimator.prepare(fftSize, sampleRate);
    inputEnvelope = outputEnvelope = spectrum = silentLevelsDb<pointCount>();
}

void FormantScope::analyse(const dsp::ScopeTap& tap, double sampleRate) {
    if (sampleRate <= 0.0) return;
    // The prepared rate starts at 0, which the check above rejects, so the first analysis that
    // gets here creates the transform before it is used.
    if (sampleRate != preparedRate) prepare(sampleRate);

    tap.readLatest(input.samples.data(), output.samples.data(), fftSize);
    const bool voiced = isVoiced(input.samples);
    spectrumOf(input.samples, input.power);
    spectrumOf(output.samples, output.power);

    estimator.analyse(input.power.data(), input.logEnvelope.data());
    // The fundamental is read before the estimator moves on to the output, as it has to be that of
    // the input.
    fundamentalHz = voiced ? estimator.f0Hz : 0.0f;
    estimator.analyse(output.power.data(), output.logEnvelope.data());

    followEnvelope(input, voiced, inputEnvelope);
    followEnvelope(output, voiced, outputEnvelope);
    measureSpectrum(voiced);
    measureHarmonics();
    findFormants(voiced);
}

void FormantScope::spectrumOf(const std::vector<float>& samples, std::vector<float>& power) {
    // The real transform works in place and returns pairs of real and imaginary parts, hence twice
    // the sample count. Bin `b` sits at `2 * b` and `2 * b + 1`.
    fftBuffer.assign(2 * samples.size(), 0.0f);
    juce::FloatVectorOperations::multiply(fftBuffer.data(), window.data(), samples.data(), fftSize);
    fft->performRealOnlyForwardTransform(fftBuffer.data());
    for (std::size_t bin = 0; bin < power.size(); ++bin)
        power[bin] = juce::square(fftBuffer[2 * bin]) + juce::square(fftBuffer[2 * bin + 1]);
}

void FormantScope::followEnvelope(const Side& side, bool voiced, Curve& envelopeDb) const {
    const float glide = voiced ? voicedGlidePerTick : silentGlidePerTick;
    for (int point = 0; point < pointCount; ++point) {
        const float targetDb = voiced ? envelopeDbAt(side, frequencyAt(point)) : floorDb;
        // Covers a fixed share of the remaining distance per call: from -60 dB towards -20 dB, a
        // voiced curve goes to -40 and then -30.
        envelopeDb[point] += (targetDb - envelopeDb[point]) * glide;
    }
}

void FormantScope::measureSpectrum(bool voiced) {
    for (int point = 0; point < pointCount; ++point) {
        // A point covers half a step to either side, so neighbouring spans meet. At 48 kHz the
        // first spans 97.7 to 102.3 Hz and reads bin 4 alone; low points are narrower than a bin
        // and may share one.
        const float fromHz = frequencyAt(point) * ratioOver(-0.5f);
        const float toHz = fromHz * ratioOver(1.0f);
        const int first = std::max(static_cast<int>(std::floor(fromHz / preparedRate * fftSize)), 1);
        const int end = std::max(first + 1, static_cast<int>(std::ceil(toHz / preparedRate * fftSize)));
        spectrum[point] = voiced ? outputPeakDb(first, std::min(end, fftSize / 2) - 1) : floorDb;
    }
}

void FormantScope::measureHarmonics() {
    harmonics.clear();
    for (int number = 1; number <= mostHarmonics; ++number) {
        const float frequencyHz = static_cast<float>(number) * fundamentalHz;
        // Written as a negation so that NaN stops the loop as well. A fundamental of 0 leaves the
        // list empty, and one of 200 Hz gives 39 harmonics, as the 40th is not below 8000 Hz.
        if (!(frequencyHz > 0.0f && frequencyHz < highestHz)) return;
        // At 48 kHz a harmonic at 200 Hz lies at bin 8.53, so the peak is taken over bins 7 to 11.
        const int first = static_cast<int>(std::floor(binOf(frequencyHz) - harmonicReachBins));
        const int last = static_cast<int>(std::ceil(binOf(frequencyHz) + harmonicReachBins));
        harmonics.push_back(outputPeakDb(std::max(first, 1), std::min(last, fftSize / 2)));
    }
}

void FormantScope::findFormants(bool voiced) { formants = voiced ? formantsOf(inputEnvelope) : std::vector<float>{}; }

std::vector<float> FormantScope::formantsOf(const Curve& envelopeDb) {
    struct Peak {
        float frequencyHz, prominenceDb;
    };
    std::vector<Peak> peaks;
    for (int point = 1; point < lastPoint; ++point) {
        const float before = envelopeDb[point - 1], here = envelopeDb[point], after = envelopeDb[point + 1];
        const bool inRange = frequencyAt(point) >= lowestFormantHz && frequencyAt(point) <= highestFormantHz;
        // The uneven comparisons count a flat top once, at its left end: of -30, -20, -20, -30
        // only the first -20 is a peak.
        if (!inRange || here <= before || here < after) continue;
        if (const float prominenceDb = prominenceDbAt(envelopeDb, point); prominenceDb >= leastProminenceDb)
            peaks.push_back({frequencyAt(point, dsp::parabolicPeakOffset(before, here, after)), prominenceDb});
    }
    // Sorted by prominence to choose which peaks stay, then by frequency for the result.
    std::ranges::sort(peaks, std::greater{}, &Peak::prominenceDb);

    std::vector<float> frequenciesHz;
    for (std::size_t i = 0; i < std::min(peaks.size(), mostFormants); ++i)
        frequenciesHz.push_back(peaks[i].frequencyHz);
    std::ranges::sort(frequenciesHz);
    return frequenciesHz;
}

float FormantScope::binOf(float frequencyHz) const noexcept {
    return frequencyHz / static_cast<float>(preparedRate) * static_cast<float>(fftSize);
}

float FormantScope::envelopeDbAt(const Side& side, float frequencyHz) const noexcept {
    const int lastBin = fftSize / 2;
    const float position = std::min(binOf(frequencyHz), static_cast<float>(lastBin));
    // Stops one bin short of the last so that `bin + 1` exists; at the last bin itself the
    // fraction becomes 1.
    const int bin = std::min(static_cast<int>(position), lastBin - 1);
    const float below = side.logEnvelope[bin], above = side.logEnvelope[bin + 1];
    const float logPower = below + (above - below) * (position - static_cast<float>(bin));
    // In this order a NaN gives the floor, and cannot lodge in the gliding curve.
    return std::max(floorDb, logPower * dsp::dbPerLogPower + windowGainDb);
}

// Takes the highest power over an inclusive range. An empty range gives the floor, and a NaN bin
// loses the comparison and is passed over.
float FormantScope::outputPeakDb(int firstBin, int lastBin) const noexcept {
    float peakPower = 0.0f;
    for (int bin = firstBin; bin <= lastBin; ++bin) peakPower = std::max(peakPower, output.power[bin]);
    return peakPower > silentPower ? std::max(10.0f * std::log10(peakPower) + windowGainDb, floorDb) : floorDb;
}

} // namespace tarnovela
