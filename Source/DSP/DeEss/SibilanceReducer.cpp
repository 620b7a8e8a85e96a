#include "DSP/DeEss/SibilanceReducer.h"

#include "DSP/OnePole.h"

#include <utility>

namespace tarnovela::dsp {
namespace {

constexpr double attackSeconds = 0.001;
/// Ducking the whole voice is easier to hear than ducking a band, so it sets in more gently.
constexpr double fullAttackSeconds = 0.003;

} // namespace

void DeEssGainComputer::prepare(double rate) noexcept {
    sampleRate = rate;
    attackCoefficient = followCoefficient(attackSeconds, rate);
    fullAttackCoefficient = followCoefficient(fullAttackSeconds, rate);
}

void DeEssGainComputer::configure(const DeEssSettings& newSettings) noexcept {
    settings = newSettings;
    releaseCoefficient = followCoefficient(settings.releaseMs * 0.001, sampleRate);

    // A little below the foot of the knee, so that the rounding of the logarithm cannot matter.
    constexpr double margin = 0.999;
    for (int mode = 0; mode < DeEssSettings::modeCount; ++mode) {
        const double kneeFootDb = settings.thresholdDb + modeCurves[mode].thresholdOffsetDb - kneeHalfWidthDb;
        quietestReducedRatios[mode] = static_cast<float>(margin * std::pow(10.0, kneeFootDb / 10.0));
    }
}

float DeEssGainComputer::shownLevelDb(const ShownLevel& shown) noexcept {
    return BandReading{.ratio = shown.ratio}.relativeLevelDb() - modeCurves[shown.mode].thresholdOffsetDb;
}

void SibilanceReducer::prepare(double sampleRate) noexcept {
    bell.type = Svf::Type::bell;
    shelf.type = Svf::Type::highShelf;
    bell.sampleRate = shelf.sampleRate = sampleRate;
}

void SibilanceReducer::tune(double frequencyHz, double q, double prewarped) noexcept {
    bell.setFrequencyQ(frequencyHz, q, prewarped);
    shelf.setFrequencyQ(frequencyHz, SibilanceDetector::highBandQ, prewarped);
}

void SibilanceReducer::reset() noexcept {
    bell.reset();
    shelf.reset();
    setReduction(0.0f, {});
}

} // namespace tarnovela::dsp
