/*
 * Runs four springs as delay lines, one to a SIMD lane, in a feedback loop that couples them. In
 * each run the input is low-passed and delayed by half a trip, then joins what comes round in the
 * loops, and dispersion acts before the result starts its next trip; the splash combs run beside
 * this on their own input. Preparing sizes the rings, setting up clears the signal state, and
 * updating the coefficients supplies the delays and gains, so processing needs all three first.
 * Delay lines are read before they are written, which bounds the length of a run.
 */
#include "DSP/Space/SpringTank.h"

#include "DSP/Decay.h"
#include "DSP/SvfSection.h"

#include <utility>

namespace tarnovela::dsp {
namespace {

/// No two springs are alike, or their echoes would pile up. Scatter spreads the three factors further.
struct SpringBuild {
    float delayFactor, frequencyFactor, shapeFactor;
    // The depth is a share of the round trip, so longer springs swing by more samples.
    float lfoDepth, lfoHz;
};

constexpr PerLane<SpringBuild> builds{{{0.8293f, 0.98f, 1.08f, 0.0035f, 0.2f},
                                       {1.1877f, 1.02f, 0.97f, 0.002f, 0.4f},
                                       {0.9427f, 0.97f, 1.05f, 0.0038f, 0.2f},
                                       {1.2433f, 1.03f, 0.98f, 0.0027f, 0.3f}}};

/// The longest spring at full size and scatter.
constexpr double longestLoopSeconds = 0.26325798988342286;

/// Less than the shortest spring's factor at full scatter.
constexpr double shortestDelayFactor = 0.75;

constexpr double chaosNoiseHz = 3.0, fullChaosDepth = 0.07;
constexpr double dcBlockerHz = 10.0;
constexpr double splashDelayShare = 0.37, splashDecayShare = 0.6;
constexpr float splashDiffusion = 0.6f;

constexpr float quietLevel = 3e-5f;
constexpr int quietSamplesToDie = 2048;
constexpr double shortestLifeSeconds = 0.05;

constexpr double scattered(double factor, double scatter) noexcept { return (factor - 1.0) * (scatter + 0.1) + 1.0; }

Float4 sumInEveryLane(Float4 values) noexcept {
    const Float4 pairs = values + swappedNeighbours(values);
    return pairs + swappedHalves(pairs);
}

} // namespace

double SpringTuning::cutoffHz(int spring) const noexcept {
    return scattered(builds[spring].frequencyFactor, scatter) * dampingHz;
}

void SpringTank::Feed::setUp(double bandwidthHz, double sampleRate) noexcept {
    for (std::size_t i = 0; i < lowPass.size(); ++i) {
        lowPass[i].setCutoff(bandwidthHz, ButterworthFilter::dampings[i], sampleRate);
        lowPass[i].reset();
    }
    ring.clear();
}

template <typename Beside>
void SpringTank::Feed::process(const Input& input, LaneRun arriving, Beside&& beside) noexcept {
    LaneBuffer leaving;
    // These are copies, so the filters' progress is lost unless it is written back after the loop.
    auto [first, second] = lowPass;
    for (std::size_t i = 0; i < arriving.size(); ++i) {
        leaving[i] = second.tick(first.tick(input.signal[i]).low).low + input.drip[i];
        beside(i);
    }
    lowPass = {first, second};

    // Read before this run is pushed, so the samples come from earlier runs alone.
    ring.read(delaySamples, arriving);
    ring.push(runOf(leaving, arriving.size()));
}

// The run worked on copies; without this the next one would repeat the same modulation.
void SpringTank::Modulation::finish(const Running& running) noexcept {
    lfos = running.lfos;
    running.chaos.storeInto(chaos);
}

void SpringTank::Loops::reset() noexcept {
    ring.clear();
    dcBlocker.reset();
    previousRead = 0.0f;
}

/// The states go round in registers: kept in the members, each sample would wait for its last to be stored.
void SpringTank::Loops::drive(ConstLaneRun arriving, LaneRun run) noexcept {
    Float4 previous = previousRead;
    HighPassLanes blocker = dcBlocker;
    for (std::size_t i = 0; i < run.size(); ++i) {
        const Float4 read = run[i];
        // The weights add up to 1, so low frequencies pass unchanged, while the highest lose a
        // little on each trip, down to a gain of 0.968.
        const Float4 returned = 0.016f * read + 0.984f * std::exchange(previous, read);

        // Taking half the sum from each is a reflection: it couples the springs and keeps their energy.
        const Float4 reflected = returned - 0.5f * sumInEveryLane(returned);
        // The tanh leaves small signals almost alone and holds the loop within 5 ahead of the DC
        // blocker: 1 becomes 0.987, 10 becomes 4.82.
        run[i] = blocker.process(5.0f * xsimd::tanh(0.2f * (gains * reflected + arriving[i])));
    }
    previousRead = previous;
    dcBlocker = blocker;
}

void SpringTank::SplashCombs::reset() noexcept {
    ring.clear();
    allPassStates.fill(0.0f);
}

void SpringTank::SplashCombs::process(ConstLaneRun input, LaneRun output) noexcept {
    ring.readCubic(delays, output);
    auto states = allPassStates;
    for (std::size_t i = 0; i < output.size(); ++i) {
        Float4 w = output[i] * gains + input[i];
        // First-order all-passes inside the comb's loop: they leave the levels alone but delay low
        // frequencies by about 4 samples each and the highest by 0.25, so each echo is smeared
        // further than the last.
        for (Float4& state : states) {
            const Float4 y = state - splashDiffusion * w;
            state = w + splashDiffusion * y;
            w = y;
        }
        output[i] = w;
    }
    allPassStates = states;
    ring.push(output);
}

SpringTank::Config SpringTank::computeConfig(Config current, const SpringTuning& tuning, double sampleRate) noexcept {
    constexpr int maxStretch = DispersionCascade::maxStretch, maxSize = DispersionCascade::maxSize;
    // Damping at 4500 Hz and a rate of 48 kHz give 4.16, hence a stretch of 4, which then holds
    // from 3.88 up to 5.15. The floor of 0.0001 prevents a division by zero.
    const double stretch = 0.78 / std::max(0.0001, 2.0 * tuning.dampingHz / sampleRate);
    if (stretch < current.stretch * 0.97 || stretch >= (current.stretch + 1) * 1.03)
        current.stretch = std::clamp(static_cast<int>(stretch), 1, maxStretch);

    const double size = std::min(std::abs(tuning.shape) / 0.1, 1.0) * maxSize;
    // A size of 3 holds above 1.85 and up to 3.15; 3.2 moves it to 4.
    if (size <= current.size - 1.15 || size > current.size + 0.15) current.size = ceilToInt(size);
    return current;
}

/// The combs come round soonest.
int SpringTank::longestRunAt(double sampleRate) noexcept {
    // A comb reads a whole run before pushing it, so the run must fit into its shortest delay:
    // 0.002775 s, or about 133 samples at 48 kHz.
    return DelayLanes::longestRunFor(splashDelayShare * shortestDelayFactor * shortestSpringSeconds * sampleRate);
}

void SpringTank::prepare(double rate, std::uint32_t seed) {
    sampleRate = rate;
    const auto ringLength = [rate](double share) { return ceilToInt(share * longestLoopSeconds * rate) + 20; };
    loops.ring.prepare(ringLength(1.1));
    feed.ring.prepare(ringLength(0.5));
    combs.ring.prepare(ringLength(0.4));
    loops.dcBlocker.setCutoff(dcBlockerHz, rate);

    Random phases{seed};
    PerLane<Phasor> phasors;
    for (int k = 0; k < numSprings; ++k) {
        phasors[k] = {phases.next() * 0.5 + 0.5, builds[k].lfoHz / rate};
        // Each spring gets its own seed, so that they do not wander together: a seed of 1 gives 8,
        // 39, 70 and 101.
        modulation.chaos[k].prepare(7 * seed + 1 + 31 * k, chaosNoiseHz, rate);
    }
    modulation.lfos.start(phasors);
}

// A stretch of 4 at 48 kHz limits the feed to 5700 Hz. The cap of 0.45 takes hold only at a
// stretch of 1.
void SpringTank::setupTank(Config newConfig) noexcept {
    cascade.setUp(newConfig);

    // Stretched all-passes repeat their response above this, with chirps that no spring has.
    feed.setUp(std::min(0.95 * sampleRate / (2.0 * newConfig.stretch), 0.45 * sampleRate), sampleRate);
    for (SlowNoise& noise : modulation.chaos) noise.reset();
    loops.reset();
    combs.reset();
    quietSamples = ageSamples = 0;
}

void SpringTank::updateTankCoefficients(const SpringTuning& tuning) noexcept {
    PerLane<double> loopSamples{}, combSamples{};
    PerLane<std::int32_t> feedSamples{};
    for (int k = 0; k < numSprings; ++k) {
        const SpringBuild& build = builds[k];
        cascade.tune(k, tuning.cutoffHz(k) * (tuning.shape < 0.0 ? 0.5 : 1.0),
                     std::abs(tuning.shape) * scattered(build.shapeFactor, tuning.scatter), sampleRate);

        // The longest a modulated trip can get, relative to its rest length. Dividing the ring's
        // limit by it keeps the deepest read inside the ring.
        const double deepestSwing = build.lfoDepth + (1.0 + Modulation::chaosNoiseLimit * fullChaosDepth);
        loopSamples[k] = std::min(loops.ring.longestDelay() / deepestSwing - 4.0,
                                  scattered(build.delayFactor, tuning.scatter) * tuning.timeSeconds * sampleRate);
        combSamples[k] = splashDelayShare * loopSamples[k];
        feedSamples[k] = std::clamp(static_cast<int>(loopSamples[k] / 2.0), 1, feed.ring.longestDelay());
    }
    feed.delaySamples = Int4::load_unaligned(feedSamples.data());
    loops.delays = DelayLanes::Delays::split(loopSamples);
    // Taken from the capped delay, so the gain matches the trip that is really run.
    loops.gains = eachLane([&](int k) { return loopGainFor(loopSamples[k] / sampleRate, tuning.decaySeconds); });
    combs.delays = DelayLanes::Delays::split(combSamples);
    combs.gains = eachLane(
        [&](int k) { return loopGainFor(combSamples[k] / sampleRate, splashDecayShare * tuning.decaySeconds); });

    // The power keeps low settings subtle: 0.25 gives 0.03125 of the full depth. Chaos must not be
    // negative, or the result is NaN.
    const double chaosDepth = std::pow(tuning.chaos, 2.5) * fullChaosDepth;
    modulation.lfoSamples = eachLane([&](int k) { return loopSamples[k] * builds[k].lfoDepth; });
    modulation.chaosSamples = eachLane([&](int k) { return loopSamples[k] * chaosDepth; });
}

void SpringTank::processTank(const Input& input, Output& output, int numSamples) noexcept {
    LaneBuffer arriving;
    // One buffer serves the whole loop: it holds the modulation offsets, then the samples read
    // with them, then the driven and dispersed signal that is pushed back.
    const LaneRun trip = runOf(output.loop, numSamples);
    Modulation::Running modulating = modulation.start();
    feed.process(input, runOf(arriving, numSamples), [&](std::size_t i) { trip[i] = modulating.next(); });
    modulation.finish(modulating);

    loops.ring.readModulated(loops.delays, trip);
    loops.drive(arriving, trip);
    cascade.process(trip);
    loops.ring.push(trip);

    combs.process(input.splash, runOf(output.splash, numSamples));
    countQuietSamples(output, numSamples);
    ageSamples += numSamples;
}

/// From the end, because a tank that sounds then shows it at the first look.
void SpringTank::countQuietSamples(const Output& output, int numSamples) noexcept {
    const auto isQuiet = [&output](int i) {
        return xsimd::all(xsimd::abs(output.splash[i]) + xsimd::abs(output.loop[i]) < Float4(quietLevel));
    };
    int quiet = 0;
    while (quiet < numSamples && isQuiet(numSamples - 1 - quiet)) ++quiet;
    // Quiet runs add up, but a loud sample restarts the count: with the last one at index 100 of
    // 128, 27 remain.
    quietSamples = quiet == numSamples ? quietSamples + quiet : quiet;
}

int SpringTank::samplesLeftToLive() const noexcept {
    const auto shortestLife = static_cast<int>(shortestLifeSeconds * sampleRate);
    // Both limits must be passed before this gives 0. A fresh tank at 48 kHz starts at 2401,
    // however quiet it is.
    return static_cast<int>(std::max<std::int64_t>({quietSamplesToDie - quietSamples, shortestLife - ageSamples, -1})) +
           1;
}

} // namespace tarnovela::dsp
