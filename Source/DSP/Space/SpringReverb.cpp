#include "DSP/Space/SpringReverb.h"

namespace tarnovela::dsp {
namespace {

constexpr double controlGlideSeconds = 0.02, dampingGlideSeconds = 0.05;
constexpr double hurriedFadeSeconds = 0.08;
constexpr double highestCutoffShare = 0.45;
constexpr double lowestSplashHz = 1500.0;

// A band-pass so wide that it tilts rather than rings.
constexpr double lowestToneHz = 80.0, toneSpan = 62.5, toneDamping = 2.740476842970677;

constexpr double dripThreshold = 0.01, dripJumpRatio = 2.2;
constexpr double dripHoldOffSeconds = 0.08, dripRiseSeconds = 0.001, dripDecaySeconds = 0.045;

} // namespace

std::array<Glide*, 9> SpringReverb::Controls::all() noexcept {
    return {&timeSeconds, &decaySeconds, &dampingHz, &tone, &shape, &scatter, &chaos, &width, &drip};
}

void SpringReverb::Controls::aimAt(const Parameters& parameters, double sampleRate) noexcept {
    timeSeconds.target = std::clamp<double>(parameters.timeSeconds, 0.01, 0.2);
    decaySeconds.target = std::max<double>(parameters.decaySeconds, 0.1);
    dampingHz.target = std::min(std::max<double>(parameters.dampingHz, 100.0), highestCutoffShare * sampleRate);
    tone.target = parameters.tone;
    shape.target = parameters.shape;
    scatter.target = parameters.scatter;
    chaos.target = parameters.chaos;
    width.target = parameters.width;
    drip.target = parameters.drip;
}

SpringTuning SpringReverb::Controls::tuning() const noexcept {
    return {timeSeconds.value, decaySeconds.value, dampingHz.value, shape.value, scatter.value, chaos.value};
}

void SpringReverb::Drip::prepare(double sampleRate) noexcept {
    fast.setTimes(0.0005, 0.02, sampleRate);
    slow.setTimes(0.03, 0.15, sampleRate);
    holdOffSamples = static_cast<int>(dripHoldOffSeconds * sampleRate);
    riseStep = 1.0 / (dripRiseSeconds * sampleRate);
    decayFactor = std::exp(-1.0 / (dripDecaySeconds * sampleRate));
    noises = {{{4242}, {5255}, {6268}, {7281}}};
}

void SpringReverb::Drip::reset() noexcept {
    fast.value = slow.value = amount = envelope = 0.0;
    holdOff = 0;
    rising = false;
}

void SpringReverb::Drip::listen(double level, double drip) noexcept {
    fast.next(level);
    slow.next(level);
    if (holdOff > 0) --holdOff;
    if (drip > 0.001 && holdOff == 0 && fast.value > dripThreshold && fast.value > dripJumpRatio * slow.value) {
        amount = std::min(3.0 * fast.value, 1.0) * drip;
        holdOff = holdOffSamples;
        rising = true;
    }
}

PerSpring<float> SpringReverb::Drip::nextNoise() noexcept {
    envelope = rising ? std::min(envelope + riseStep, 1.0) : envelope * decayFactor;
    rising = rising && envelope < 1.0;

    PerSpring<float> noise{};
    if (envelope > 1e-5)
        for (int k = 0; k < numSprings; ++k) noise[k] = noises[k].next() * static_cast<float>(envelope * amount * 0.5);
    return noise;
}

void SpringReverb::prepare(double rate) {
    sampleRate = rate;
    tanks[0].prepare(rate, 1234);
    tanks[1].prepare(rate, 2211);
    for (Glide* glide : controls.all()) *glide = {onePoleCoefficient(controlGlideSeconds, rate)};
    controls.dampingHz = {onePoleCoefficient(dampingGlideSeconds, rate)};
    drip.prepare(rate);
    reset();
}

void SpringReverb::reset() noexcept {
    controls.aimAt(parameters, sampleRate);
    for (Glide* glide : controls.all()) glide->snap();

    current = 0;
    ringOut = {};
    const Tank::Config start{.stretch = 1, .size = currentTank().config().size};
    currentTank().setupTank(Tank::computeConfig(start, controls.tuning(), sampleRate));

    drip.reset();
    for (FirstOrderFilter& filter : splashFilters) filter.reset();
    for (auto& [tone, lowPass] : pickups) {
        tone.reset();
        lowPass.reset();
    }
    clock.reset();
}

void SpringReverb::process(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                           int numSamples) noexcept {
    controls.aimAt(parameters, sampleRate);
    for (int i = 0; i < numSamples; ++i) {
        for (Glide* glide : controls.all()) glide->next();
        if (clock.tick()) updateCoefficients();

        const auto [left, right] = pickUp(runTanks(excite(inLeft[i], inRight[i])));
        outLeft[i] = static_cast<float>(left * directGain + right * crossGain);
        outRight[i] = static_cast<float>(right * directGain + left * crossGain);
    }
}

void SpringReverb::updateCoefficients() noexcept {
    const SpringTuning tuning = controls.tuning();
    followConfig(tuning);
    currentTank().updateTankCoefficients(tuning);
    if (ringOut.active) previousTank().updateTankCoefficients(tuning);

    const double toneHz = lowestToneHz * std::pow(toneSpan, controls.tone.value);
    const SvfCoefficients tone = designDampedSvf(toneHz, toneDamping, sampleRate);
    for (int k = 0; k < numSprings; ++k) {
        pickups[k].tone.coefficients = tone;
        pickups[k].lowPass.designChebyshev(std::min(tuning.cutoffHz(k), highestCutoffShare * sampleRate), sampleRate);
    }
    for (FirstOrderFilter& filter : splashFilters)
        filter.setCutoff(std::max(lowestSplashHz, tuning.dampingHz), sampleRate);
    splashGain = (controls.tone.value + 0.5) * 0.126;

    const double narrowing = (1.0 - controls.width.value) * pi / 4.0;
    directGain = std::cos(narrowing);
    crossGain = std::sin(narrowing);
}

/// There are only two tanks. While both sound, a further change waits and hurries the older one out.
void SpringReverb::followConfig(const SpringTuning& tuning) noexcept {
    const Tank::Config wanted = Tank::computeConfig(currentTank().config(), tuning, sampleRate);
    if (wanted == currentTank().config()) return;

    if (ringOut.active) {
        ringOut.fadeStep = static_cast<float>(1.0 / (hurriedFadeSeconds * sampleRate));
        return;
    }
    current = 1 - current;
    currentTank().setupTank(wanted);
    ringOut = {.active = true};
}

SpringReverb::Tank::Input SpringReverb::excite(double left, double right) noexcept {
    drip.listen(std::abs(left + right) / 2.0, controls.drip.value);
    return {.signal = {left, right},
            .splash = {splashFilters[0].highPass(left) * 0.5, splashFilters[1].highPass(right) * 0.5},
            .drip = drip.nextNoise()};
}

SpringReverb::Tank::Output SpringReverb::runTanks(const Tank::Input& input) noexcept {
    Tank::Output output = currentTank().processTank(input);
    if (!ringOut.active) return output;

    const Tank::Output old = previousTank().processTank({});
    for (int k = 0; k < numSprings; ++k) {
        output.loop[k] += old.loop[k] * ringOut.gain;
        output.splash[k] += old.splash[k] * ringOut.gain;
    }
    ringOut.gain -= ringOut.fadeStep;
    if (ringOut.gain <= 0.0f || previousTank().hasDiedAway()) ringOut = {};
    return output;
}

std::array<double, maxChannels> SpringReverb::pickUp(const Tank::Output& springs) noexcept {
    std::array<double, maxChannels> sums{};
    for (int k = 0; k < numSprings; ++k) {
        auto& [tone, lowPass] = pickups[k];
        const float body = lowPass.process(static_cast<float>(tone.bandPass(springs.loop[k])));
        sums[channelOfSpring(k)] += (springs.splash[k] * splashGain + body) / 2.0;
    }
    return sums;
}

} // namespace tarnovela::dsp
