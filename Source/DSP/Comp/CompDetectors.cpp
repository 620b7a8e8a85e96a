/*
 * Turns input frames into a linear gain, in two ways that share the static curve and write the
 * measured level back through `levelDb`. The Classic detector sums weighted squares over a window
 * and, when it is full, sends a linear ramp towards the gain for that level. The Modern one renews
 * a high-passed mean square on each frame and smooths the reduction in decibels. For both,
 * setSampleRate comes first, then configure, then next, because configure works from the stored
 * rate.
 */
#include "DSP/Comp/CompDetectors.h"

#include "DSP/OnePole.h"

#include <span>

namespace tarnovela::dsp::comp {
namespace {

// Comes to 256 samples at 48 kHz.
constexpr double windowSeconds = 0.005333333333333333;
constexpr double longestWindowSeconds = 0.05;
constexpr int shortestWindowSamples = 16;
constexpr double meanSquareSeconds = 0.003;
constexpr float shortestTimeMs = 0.01f;

int lofiHoldSamplesOf(const CompSettings& settings, double sampleRate) noexcept {
    return std::max(1, roundToInt(msToSamples(settings.lofiHoldMs, sampleRate)));
}

float timeCoefficient(float ms, double sampleRate) noexcept {
    return decayCoefficient(std::max(shortestTimeMs, ms) * 0.001, sampleRate);
}

// Zero or negative: at −10 dB with threshold −30, ratio 4 and no knee, the output is −30 + 20 / 4
// = −25 dB, so the change is −15 dB.
float curveChangeDb(float levelDb, const CompSettings& settings, float kneeDb) noexcept {
    return staticCurveDb(levelDb, settings.thresholdDb, settings.ratio, kneeDb) - levelDb;
}

} // namespace

void ClassicDetector::setSampleRate(double rate) {
    sampleRate = rate;
    const int capacity = ceilToInt(longestWindowSeconds * rate) + 1;
    window.assign(std::max(shortestWindowSamples, capacity), 0.0f);
    // Differs from any length configure can pick, so the weights are rebuilt for the new rate.
    windowLength = 0;
}

void ClassicDetector::configure(const CompSettings& settings) noexcept {
    glideSamples = settings.lofi ? 0 : static_cast<int>(msToSamples(std::max(0.0f, settings.timeMs), sampleRate));

    const int wanted = settings.lofi ? lofiHoldSamplesOf(settings, sampleRate) : roundToInt(sampleRate * windowSeconds);
    const int length = std::clamp(wanted, shortestWindowSamples, static_cast<int>(window.size()));
    // Rebuilding also drops the sums gathered so far, so a change of another setting leaves the
    // running window alone.
    if (length != windowLength) makeRmsWindow(length);
}

void ClassicDetector::restartAt(float startGain) noexcept {
    gain.jumpTo(startGain);
    startWindow();
}

void ClassicDetector::aimAt(float levelDb, const CompSettings& settings) noexcept {
    gain.set(std::min(1.0f, gainOfDb(curveChangeDb(levelDb, settings, 0.0f))), glideSamples);
}

float ClassicDetector::next(const Frame& input, const CompSettings& settings, float& levelDb) noexcept {
    const float current = gain.next();
    for (int channel = 0; channel < maxChannels; ++channel)
        sumSquares[channel] += window[windowPos] * (input[channel] * input[channel]);

    if (++windowPos == windowLength) {
        levelDb = powerToDb(std::max(sumSquares[0], sumSquares[1]));
        startWindow();
        aimAt(levelDb, settings);
    }
    return current;
}

/// A Hann window whose weights add up to 1.
void ClassicDetector::makeRmsWindow(int length) noexcept {
    double sum = 0.0;
    for (int i = 0; i < length; ++i) {
        window[i] = static_cast<float>(0.5 * (1.0 - std::cos(twoPi * i / (length - 1))));
        sum += window[i];
    }
    for (float& weight : std::span{window}.first(length)) weight = static_cast<float>(weight / sum);
    windowLength = length;
    startWindow();
}

void ClassicDetector::startWindow() noexcept {
    windowPos = 0;
    sumSquares = {};
}

void ModernDetector::setSampleRate(double rate) noexcept {
    sidechainFilter.sampleRate = rate;
    // configure retunes on a changed frequency alone, so the new rate has to reach the filter
    // here.
    sidechainFilter.setFrequencyQ(sidechainFilter.frequency, butterworthQ);
    msCoeff = followCoefficient(meanSquareSeconds, rate);
}

void ModernDetector::configure(const CompSettings& settings) noexcept {
    if (settings.sidechainHpfHz != sidechainFilter.frequency)
        sidechainFilter.setFrequencyQ(settings.sidechainHpfHz, butterworthQ);
    attackCoeff = timeCoefficient(settings.attackMs, sidechainFilter.sampleRate);
    releaseCoeff = timeCoefficient(settings.releaseMs, sidechainFilter.sampleRate);
    lofiHoldSamples = lofiHoldSamplesOf(settings, sidechainFilter.sampleRate);
}

void ModernDetector::restartAt(float startGain) noexcept {
    grDb = heldGrDb = amplitudeToDb(startGain);
    lofiCounter = 0;
}

void ModernDetector::assumeLevel(float levelDb) noexcept {
    meanSquare.fill(static_cast<float>(std::pow(10.0, std::max(silenceDb, levelDb) * 0.1)));
}

void ModernDetector::clearLevel() noexcept {
    clearFilter();
    meanSquare = {};
}

float ModernDetector::next(const Frame& input, int numChannels, const CompSettings& settings, float& levelDb) noexcept {
    levelDb = powerToDb(nextPower(input, numChannels));
    const float targetDb = std::min(0.0f, curveChangeDb(levelDb, settings, settings.kneeDb));
    // The coefficient is the part of the distance that remains: from 0 dB towards −15 dB with 0.9,
    // one frame gives −1.5 dB. A target below the present value means more reduction, hence the
    // attack.
    grDb = targetDb + (grDb - targetDb) * (targetDb < grDb ? attackCoeff : releaseCoeff);
    return gainOfDb(settings.lofi ? nextHeldGrDb() : grDb);
}

float ModernDetector::nextPower(const Frame& input, int numChannels) noexcept {
    float filtered = 0.0f;
    for (int channel = 0; channel < maxChannels; ++channel) {
        // In mono the second channel reuses the first one's filtered sample, so both means get the
        // same input.
        if (channel < numChannels) filtered = static_cast<float>(sidechainFilter.tick(input[channel], channel));
        meanSquare[channel] += (filtered * filtered - meanSquare[channel]) * msCoeff;
    }
    // A NaN or infinity would stay in the recursive mean for good.
    if (!std::isfinite(meanSquare[0] + meanSquare[1])) clearLevel();
    return std::max(meanSquare[0], meanSquare[1]);
}

float ModernDetector::nextHeldGrDb() noexcept {
    if (lofiCounter == 0) heldGrDb = grDb;
    // Comparing with >= ends a hold at once when the setting has been shortened below the count.
    if (++lofiCounter >= lofiHoldSamples) lofiCounter = 0;
    return heldGrDb;
}

} // namespace tarnovela::dsp::comp
