#include "DSP/DeEss/SibilanceReducer.h"

#include "DSP/OnePole.h"

#include <utility>

namespace tarnovela::dsp {
namespace {

struct ModeCurve {
    float thresholdOffsetDb;
    float fullReductionAtDb; ///< The relative level that calls for all of the reduction.
};

constexpr std::array<ModeCurve, DeEssSettings::modeCount> modeCurves{{{0.0f, -2.0f}, {0.0f, -2.0f}, {-4.0f, -4.0f}}};

/// Keeps a high threshold from turning the curve into a switch.
constexpr float narrowestCurveDb = 4.0f;
constexpr float kneeHalfWidthDb = 3.0f;
constexpr float faintestBandPower = 1e-6f;
constexpr float inaudibleDb = 0.001f;
/// ln(10)/20 in single precision, as the broadband gain is worked out in it.
constexpr float nepersPerDb = 0.115129255f;

constexpr double attackSeconds = 0.001;
/// Ducking the whole voice is easier to hear than ducking a band, so it sets in more gently.
constexpr double fullAttackSeconds = 0.003;

/// Rounds the corner at the threshold, so that a level hovering there does not chatter.
constexpr float softKneeDb(float overDb) noexcept {
    if (overDb >= kneeHalfWidthDb) return overDb;
    const float intoKneeDb = overDb + kneeHalfWidthDb;
    return intoKneeDb > 0.0f ? intoKneeDb * intoKneeDb / (4.0f * kneeHalfWidthDb) : 0.0f;
}

/// One step of both channels of a filter, with the rounding of one channel at a time.
Double2 tickBoth(Svf& filter, Double2 x) noexcept {
    StereoSvf stereo{filter};
    const Double2 y = stereo.tick(x);
    stereo.storeStates(filter);
    return y;
}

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

DeEssGainComputer::Result DeEssGainComputer::next(const SibilanceDetector::Reading& reading, float sibilance,
                                                  const PerDeEssMode& weights) noexcept {
    const auto dominantMode = std::ranges::max_element(weights) - weights.begin();
    float wantedDb = 0.0f;
    ShownLevel shown;
    for (int mode = 0; mode < DeEssSettings::modeCount; ++mode) {
        if (weights[mode] <= 0.0f) continue;

        // The bell is narrow enough to go by its level alone; the other modes would also dull a bright vowel.
        const bool isBell = mode == DeEssSettings::bellMode;
        const BandReading& band = isBell ? reading.band : reading.high;
        const float weight = isBell ? weights[mode] : sibilance * weights[mode];
        if (band.power > faintestBandPower && band.ratio >= quietestReducedRatios[mode])
            wantedDb += weight * wantedReductionDb(mode, band.relativeLevelDb());
        if (mode == dominantMode) shown = {mode, band.ratio};
    }
    follow(wantedDb, weights[DeEssSettings::fullMode]);
    return {envelopeDb, shown};
}

float DeEssGainComputer::wantedReductionDb(int mode, float relativeLevelDb) const noexcept {
    const float thresholdDb = settings.thresholdDb + modeCurves[mode].thresholdOffsetDb;
    const float spanDb = std::max(modeCurves[mode].fullReductionAtDb - thresholdDb, narrowestCurveDb);
    return std::min(softKneeDb(relativeLevelDb - thresholdDb) * settings.reductionDb / spanDb, settings.reductionDb);
}

void DeEssGainComputer::follow(float wantedDb, float fullModeWeight) noexcept {
    const float attack = crossfade(attackCoefficient, fullAttackCoefficient, fullModeWeight);
    envelopeDb += (wantedDb - envelopeDb) * (wantedDb > envelopeDb ? attack : releaseCoefficient);
    if (envelopeDb < inaudibleDb) envelopeDb = 0.0f;
}

void SibilanceReducer::prepare(double sampleRate) noexcept {
    bell.type = Svf::Type::bell;
    shelf.type = Svf::Type::highShelf;
    bell.sampleRate = shelf.sampleRate = sampleRate;
}

void SibilanceReducer::tune(double frequencyHz, double q) noexcept {
    bell.setFrequencyQ(frequencyHz, q);
    shelf.setFrequencyQ(frequencyHz, SibilanceDetector::highBandQ);
}

void SibilanceReducer::reset() noexcept {
    bell.reset();
    shelf.reset();
    setReduction(0.0f, {});
}

void SibilanceReducer::setReduction(float reductionDb, const PerDeEssMode& weights) noexcept {
    const auto changes = [&](int mode) {
        const float db = reductionDb * weights[mode];
        return db != std::exchange(appliedDb[mode], db);
    };
    const auto& [bellDb, shelfDb, broadbandDb] = appliedDb;
    if (changes(DeEssSettings::bellMode)) bell.setGainDb(-bellDb);
    if (changes(DeEssSettings::highBandMode)) shelf.setGainDb(-shelfDb);
    if (changes(DeEssSettings::fullMode))
        broadbandGain = broadbandDb > 0.0f ? std::exp(-broadbandDb * nepersPerDb) : 1.0f;
}

Frame SibilanceReducer::process(Frame x) noexcept {
    // Each filter's output is rounded to single precision on its way out, as a float sample would be.
    const Double2 notched =
        roundedToFloat(tickBoth(bell, Double2{static_cast<double>(x[0]), static_cast<double>(x[1])}));
    const Float4 shelved{_mm_cvtpd_ps(tickBoth(shelf, notched))};
    const auto lanes = lanesOf(shelved * broadbandGain);
    return {lanes[0], lanes[1]};
}

} // namespace tarnovela::dsp
