#include "DSP/Space/SpringTank.h"

#include "DSP/Decay.h"

#include <utility>

namespace tarnovela::dsp {
namespace {

/// No two springs are alike, or their echoes would pile up. Scatter spreads the three factors further.
struct SpringBuild {
    float delayFactor, frequencyFactor, shapeFactor;
    float lfoDepth, lfoHz;
};

constexpr PerSpring<SpringBuild> builds{{{0.8293f, 0.98f, 1.08f, 0.0035f, 0.2f},
                                         {1.1877f, 1.02f, 0.97f, 0.002f, 0.4f},
                                         {0.9427f, 0.97f, 1.05f, 0.0038f, 0.2f},
                                         {1.2433f, 1.03f, 0.98f, 0.0027f, 0.3f}}};

/// The longest spring at full size and scatter.
constexpr double longestLoopSeconds = 0.26325798988342286;

constexpr double chaosNoiseHz = 3.0, chaosNoiseLimit = 1.5, fullChaosDepth = 0.07;
constexpr double dcBlockerHz = 10.0;
constexpr double splashDelayShare = 0.37, splashDecayShare = 0.6, splashDiffusion = 0.6;

constexpr double quietLevel = 3e-5;
constexpr int quietSamplesToDie = 2048;
constexpr double shortestLifeSeconds = 0.05;

constexpr double scattered(double factor, double scatter) noexcept { return (factor - 1.0) * (scatter + 0.1) + 1.0; }

/// What `DelayLine::readCubic` can reach.
int usableLength(const DelayLine& ring) noexcept { return ring.mask - 3; }

} // namespace

double SpringTuning::cutoffHz(int spring) const noexcept {
    return scattered(builds[spring].frequencyFactor, scatter) * dampingHz;
}

void DispersionCascade::setUp(Config newConfig) noexcept {
    current = newConfig;
    stages = (stagesPerSize * current.size + current.stretch - 1) / current.stretch;
    slot = 0;
    states = {};
}

void DispersionCascade::tune(int spring, double centreHz, double spread, double sampleRate) noexcept {
    const double q = std::max(0.005, spread);
    const double centre = std::min(2.0 * centreHz * current.stretch / sampleRate, 0.97);
    const double poleRadiusSquared = (1.0 - q) / (1.0 + q);
    a[spring] = static_cast<float>(poleRadiusSquared);
    g[spring] = static_cast<float>(-std::cos(pi * centre) * (1.0 + poleRadiusSquared));
}

PerSpring<float> DispersionCascade::process(PerSpring<float> x) noexcept {
    const int slots = 2 * current.stretch;
    const int newerSlot = (slot + current.stretch) % slots;
    for (int stage = 0; stage < stages; ++stage) {
        const PerSpring<float> s1 = states[stage * slots + newerSlot];
        const PerSpring<float> s2 = states[stage * slots + slot];
        PerSpring<float> w;
        for (int k = 0; k < numSprings; ++k) {
            w[k] = x[k] - g[k] * s1[k] - a[k] * s2[k];
            x[k] = a[k] * w[k] + g[k] * s1[k] + s2[k];
        }
        states[stage * slots + slot] = w;
    }
    slot = (slot + 1) % slots;
    return x;
}

void SpringTank::Loop::reset() noexcept {
    ring.clear();
    inputRing.clear();
    chaos.reset();
    dcBlocker.reset();
    previousRead = 0.0;
}

double SpringTank::Loop::read(double lfoDepth, double chaosDepth) noexcept {
    const double wander = std::clamp(chaos.next(), -chaosNoiseLimit, chaosNoiseLimit);
    const double sway = parabolicSine(lfo.next());
    const double delayed = ring.readCubic(delaySamples * (1.0 + sway * lfoDepth) + wander * chaosDepth * delaySamples);
    return 0.016 * delayed + 0.984 * std::exchange(previousRead, delayed);
}

/// The input takes half a round trip to reach the far end of the spring.
float SpringTank::Loop::drive(double input, double returned) noexcept {
    const float arriving = inputRing.read(inputDelaySamples);
    inputRing.push(static_cast<float>(input));
    const float clipped = 5.0f * std::tanh(0.2f * static_cast<float>(gain * returned + arriving));
    return static_cast<float>(dcBlocker.highPass(clipped));
}

void SpringTank::SplashComb::reset() noexcept {
    ring.clear();
    allPassStates = {};
}

double SpringTank::SplashComb::process(double x) noexcept {
    double w = ring.readCubic(delaySamples) * gain + x;
    for (double& state : allPassStates) {
        const double y = state - splashDiffusion * w;
        state = w + splashDiffusion * y;
        w = y;
    }
    ring.push(static_cast<float>(w));
    return w;
}

SpringTank::Config SpringTank::computeConfig(Config current, const SpringTuning& tuning, double sampleRate) noexcept {
    constexpr int maxStretch = DispersionCascade::maxStretch, maxSize = DispersionCascade::maxSize;
    const double stretch = 0.78 / std::max(0.0001, 2.0 * tuning.dampingHz / sampleRate);
    if (stretch < current.stretch * 0.97 || stretch >= (current.stretch + 1) * 1.03)
        current.stretch = std::clamp(static_cast<int>(stretch), 1, maxStretch);

    const double size = std::min(std::abs(tuning.shape) / 0.1, 1.0) * maxSize;
    if (size <= current.size - 1.15 || size > current.size + 0.15) current.size = ceilToInt(size);
    return current;
}

void SpringTank::prepare(double rate, std::uint32_t seed) {
    sampleRate = rate;
    const auto ringLength = [rate](double share) { return ceilToInt(share * longestLoopSeconds * rate) + 20; };
    Random phases{seed};
    for (int k = 0; k < numSprings; ++k) {
        Loop& loop = loops[k];
        loop.ring.prepare(ringLength(1.1));
        loop.inputRing.prepare(ringLength(0.5));
        combs[k].ring.prepare(ringLength(0.4));
        loop.lfo = {phases.next() * 0.5 + 0.5, builds[k].lfoHz / rate};
        loop.chaos.prepare(7 * seed + 1 + 31 * k, chaosNoiseHz, rate);
        loop.dcBlocker.setCutoff(dcBlockerHz, rate);
    }
}

void SpringTank::setupTank(Config newConfig) noexcept {
    cascade.setUp(newConfig);

    // Stretched all-passes repeat their response above this, with chirps that no spring has.
    const double bandwidthHz = std::min(0.95 * sampleRate / (2.0 * newConfig.stretch), 0.45 * sampleRate);
    for (ButterworthFilter& filter : inputFilters) {
        filter.setCutoff(bandwidthHz, sampleRate);
        filter.reset();
    }
    for (Loop& loop : loops) loop.reset();
    for (SplashComb& comb : combs) comb.reset();
    quietSamples = ageSamples = 0;
}

void SpringTank::updateTankCoefficients(const SpringTuning& tuning) noexcept {
    for (int k = 0; k < numSprings; ++k) {
        const SpringBuild& build = builds[k];
        cascade.tune(k, tuning.cutoffHz(k) * (tuning.shape < 0.0 ? 0.5 : 1.0),
                     std::abs(tuning.shape) * scattered(build.shapeFactor, tuning.scatter), sampleRate);

        Loop& loop = loops[k];
        const double deepestSwing = build.lfoDepth + (1.0 + chaosNoiseLimit * fullChaosDepth);
        loop.delaySamples = std::min(usableLength(loop.ring) / deepestSwing - 4.0,
                                     scattered(build.delayFactor, tuning.scatter) * tuning.timeSeconds * sampleRate);
        loop.gain = loopGainFor(loop.delaySamples / sampleRate, tuning.decaySeconds);
        loop.inputDelaySamples = std::clamp(static_cast<int>(loop.delaySamples / 2.0), 1, usableLength(loop.inputRing));

        SplashComb& comb = combs[k];
        comb.delaySamples = splashDelayShare * loop.delaySamples;
        comb.gain = loopGainFor(comb.delaySamples / sampleRate, splashDecayShare * tuning.decaySeconds);
    }
    chaosDepth = std::pow(tuning.chaos, 2.5) * fullChaosDepth;
}

SpringTank::Output SpringTank::processTank(const Input& input) noexcept {
    const std::array filtered{inputFilters[0].lowPass(input.signal[0]), inputFilters[1].lowPass(input.signal[1])};

    // Taking half the sum from each is a reflection: it couples the springs and keeps their energy.
    PerSpring<double> returned{};
    for (int k = 0; k < numSprings; ++k) returned[k] = loops[k].read(builds[k].lfoDepth, chaosDepth);
    const double shared = 0.5 * (returned[0] + returned[1] + returned[2] + returned[3]);

    PerSpring<float> driven{};
    for (int k = 0; k < numSprings; ++k)
        driven[k] = loops[k].drive(filtered[channelOfSpring(k)] + input.drip[k], returned[k] - shared);
    const PerSpring<float> dispersed = cascade.process(driven);

    Output output{};
    double peak = 0.0;
    for (int k = 0; k < numSprings; ++k) {
        loops[k].ring.push(dispersed[k]);
        output.loop[k] = dispersed[k];
        output.splash[k] = combs[k].process(input.splash[channelOfSpring(k)]);
        peak = std::max(peak, std::abs(output.splash[k]) + std::abs(output.loop[k]));
    }
    quietSamples = peak < quietLevel ? quietSamples + 1 : 0;
    ++ageSamples;
    return output;
}

bool SpringTank::hasDiedAway() const noexcept {
    return quietSamples > quietSamplesToDie && ageSamples > static_cast<int>(shortestLifeSeconds * sampleRate);
}

} // namespace tarnovela::dsp
