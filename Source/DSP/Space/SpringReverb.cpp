/*
 * Drives a tank of four springs with the input, a high-passed splash and bursts of noise set off
 * by attacks, then filters the springs and mixes them down to stereo. `process` cuts a block into
 * runs, and coefficients are renewed only between runs and only if a glide has moved or a tank was
 * swapped. When the tuning calls for another tank configuration, the second tank takes over and
 * the first rings out on silence. `prepare` sets the glide rates and ends in `reset`, which has to
 * find them ready.
 */
#include "DSP/Space/SpringReverb.h"

#include <utility>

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

// Lets the glides be prepared, snapped and advanced in one loop. The drip's own glide is not among
// them, because `listen` advances it sample by sample.
std::array<Glide*, 8> SpringReverb::Controls::all() noexcept {
    return {&timeSeconds, &decaySeconds, &dampingHz, &tone, &shape, &scatter, &chaos, &width};
}

void SpringReverb::Controls::aimAt(const Parameters& parameters, double sampleRate) noexcept {
    timeSeconds.target = std::clamp<double>(parameters.timeSeconds, shortestSpringSeconds, longestSpringSeconds);
    decaySeconds.target = std::max<double>(parameters.decaySeconds, 0.1);
    // The share of the sample rate is applied last and so wins over the floor of 100 Hz. At 48 kHz
    // the ceiling is 21600 Hz, below half the rate.
    dampingHz.target = std::min(std::max<double>(parameters.dampingHz, 100.0), highestCutoffShare * sampleRate);
    tone.target = parameters.tone;
    shape.target = parameters.shape;
    scatter.target = parameters.scatter;
    chaos.target = parameters.chaos;
    width.target = parameters.width;
}

// Tone and width are left out because they shape only the pickups, not the tanks.
SpringTuning SpringReverb::Controls::tuning() const noexcept {
    return {timeSeconds.value, decaySeconds.value, dampingHz.value, shape.value, scatter.value, chaos.value};
}

void SpringReverb::Drip::prepare(double sampleRate) noexcept {
    control = {onePoleCoefficient(controlGlideSeconds, sampleRate)};
    // The first lane is the fast follower and the second the slow one; `listen` compares them to
    // find an attack.
    attacks = {onePoleCoefficient(0.0005, sampleRate), onePoleCoefficient(0.03, sampleRate)};
    releases = {onePoleCoefficient(0.02, sampleRate), onePoleCoefficient(0.15, sampleRate)};
    holdOffSamples = static_cast<int>(dripHoldOffSeconds * sampleRate);
    riseStep = 1.0 / (dripRiseSeconds * sampleRate);
    decayFactor = std::exp(-1.0 / (dripDecaySeconds * sampleRate));
    // Different seeds give each spring its own noise. `reset` does not seed them again.
    noises = {{{4242}, {5255}, {6268}, {7281}}};
}

void SpringReverb::Drip::reset() noexcept {
    control.snap();
    levels = 0.0;
    amount = envelope = 0.0;
    holdOff = 0;
    rising = false;
}

void SpringReverb::Drip::listen(double level) noexcept {
    // Each attack is faster than its release, so the larger step is the right one and no branch has to be guessed.
    const Double2 distances = level - levels;
    levels += xsimd::max(distances * attacks, distances * releases);
    if (holdOff > 0) --holdOff;
    // The followers, the hold-off and the glide have all moved on by now, so they keep up even
    // while no drip can start.
    if (control.next() <= 0.001 || holdOff > 0) return;

    // A drip needs a sudden rise, not mere loudness: a fast level of 0.05 over a slow one of 0.02
    // passes, as 2.2 * 0.02 is 0.044, and gives an amount of 0.15 times the control. Over a slow
    // level of 0.03 it would not pass.
    if (const auto [fast, slow] = lanesOf(levels); fast > dripThreshold && fast > dripJumpRatio * slow) {
        amount = std::min(3.0 * fast, 1.0) * control.value;
        holdOff = holdOffSamples;
        rising = true;
    }
}

Float4 SpringReverb::Drip::nextNoise() noexcept {
    // Climbs in a straight line for 1 ms, then decays. A drip that follows right after the 80 ms
    // hold-off climbs from what is left of the last, about 0.17, and not from zero.
    envelope = rising ? std::min(envelope + riseStep, 1.0) : envelope * decayFactor;
    rising = rising && envelope < 1.0;
    if (envelope <= 1e-5) return 0.0f;
    return eachLane([this](int k) { return noises[k].next(); }) * static_cast<float>(envelope * amount * 0.5);
}

/// Counted by the very steps of the fade, whose rounding decides where it ends.
int SpringReverb::RingOut::samplesLeft(int most) const noexcept {
    // A gain of 0.5 with a step of 0.25 gives 2. With a step of zero the gain never falls, and
    // `most` is the answer.
    int samples = 0;
    for (float left = gain; left > 0.0f && samples < most; left -= fadeStep) // NOLINT(bugprone-float-loop-counter)
        ++samples;
    return samples;
}

void SpringReverb::Pickups::reset() noexcept {
    tone.reset();
    lowPass.reset();
}

void SpringReverb::Pickups::tune(const Controls& controls, double sampleRate) noexcept {
    // Tone 0 puts the centre at 80 Hz, 0.5 at about 632 Hz and 1 at 5000 Hz.
    tone.setCutoff(lowestToneHz * std::pow(toneSpan, controls.tone.value), toneDamping, sampleRate);
    splashGain = static_cast<float>((controls.tone.value + 0.5) * 0.126);

    PerLane<double> cutoffsHz{};
    for (int k = 0; k < numSprings; ++k)
        cutoffsHz[k] = std::min(controls.tuning().cutoffHz(k), highestCutoffShare * sampleRate);
    lowPass.designChebyshev(cutoffsHz, sampleRate);

    // Full width gives gains of 0.5 and 0, so the sides stay apart. Zero width gives about 0.354
    // for both, which makes left and right equal. The sum of their squares is the same at any
    // width.
    const double narrowing = (1.0 - controls.width.value) * pi / 4.0;
    directGain = static_cast<float>(std::cos(narrowing) / 2.0);
    crossGain = static_cast<float>(std::sin(narrowing) / 2.0);
}

void SpringReverb::Pickups::process(Tank::Output& springs, float* left, float* right, int numSamples) noexcept {
    const LaneRun body = runOf(springs.loop, numSamples);
    SvfLanes filter = tone;
    // The factor undoes the band-pass's gain at its centre, 1 / (2 * damping), and so brings the
    // peak to unity. The result replaces `springs.loop`, and the splash is added later without
    // passing this filter.
    lowPass.process(body, [&filter](Float4 x) { return filter.tick(x).band * static_cast<float>(2.0 * toneDamping); });
    tone = filter;

    const Float4 splash = splashGain, direct = directGain, cross = crossGain;
    for (int i = 0; i < numSamples; ++i) {
        const Float4 each = springs.splash[i] * splash + body[i];
        // Adds up the springs of each side: lanes 0 and 1 are fed from the left input, 2 and 3
        // from the right. Lanes 0 and 2 then suffice for the output.
        const Float4 sides = each + swappedNeighbours(each);
        const auto mixed = lanesOf(sides * direct + swappedHalves(sides) * cross);
        left[i] = mixed[0];
        right[i] = mixed[2];
    }
}

void SpringReverb::prepare(double rate) {
    sampleRate = rate;
    longestRun = Tank::longestRunAt(rate);
    tanks[0].prepare(rate, 1234);
    tanks[1].prepare(rate, 2211);
    for (Glide* glide : controls.all()) *glide = {onePoleCoefficient(controlGlideSeconds, rate)};
    // Has to follow the loop, which has just given damping the shorter glide of the others.
    controls.dampingHz = {onePoleCoefficient(dampingGlideSeconds, rate)};
    drip.prepare(rate);
    reset();
}

// Aiming, snapping and computing the configuration must keep this order, since the tuning reads
// the glides' present values.
void SpringReverb::reset() noexcept {
    aimAtParameters();
    for (Glide* glide : controls.all()) glide->snap();

    current = 0;
    ringOut = {};
    // Starts from a stretch of 1, so that the configuration does not depend on the stretch in use
    // before the reset.
    const Tank::Config start{.stretch = 1, .size = currentTank().config().size};
    currentTank().setupTank(Tank::computeConfig(start, controls.tuning(), sampleRate));

    drip.reset();
    splashFilter.reset();
    pickups.reset();
    clock.reset();
    outOfTune = true;
}

void SpringReverb::aimAtParameters() noexcept {
    controls.aimAt(parameters, sampleRate);
    drip.control.target = parameters.drip;
}

void SpringReverb::process(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                           int numSamples) noexcept {
    aimAtParameters();
    Tank::Input input;
    Tank::Output output;
    for (int start = 0, length = 0; start < numSamples; start += length) {
        length = startRun(numSamples - start);
        excite(inLeft + start, inRight + start, input, length);
        currentTank().processTank(input, output, length);
        // Added before the pickups, so both tanks go through the same filters and mix.
        if (ringOut.active) addPreviousTank(output, length);
        pickups.process(output, outLeft + start, outRight + start, length);
    }
}

/// Returns the run's length. It ends where the previous tank may, so that the block size has no say in that.
int SpringReverb::startRun(int samplesWanted) noexcept {
    // The glides take one step before the coefficients are renewed and `length - 1` after, which
    // makes one per sample in all. `|=` calls `advanceGlides` even if the flag is already set.
    outOfTune |= advanceGlides(controls.all(), 1);
    if (clock.tick()) updateCoefficients();

    int length = std::min(samplesWanted, longestRun);
    // The lower bound of 1 keeps the loop in `process` moving.
    if (ringOut.active) length = ringOut.samplesLeft(std::clamp(previousTank().samplesLeftToLive(), 1, length));
    length = clock.takeRun(length);
    outOfTune |= advanceGlides(controls.all(), length - 1);
    return length;
}

void SpringReverb::updateCoefficients() noexcept {
    const SpringTuning tuning = controls.tuning();
    // Comes before the flag is tested, because a swap of tanks sets it.
    followConfig(tuning);
    for (Tank& tank : tanks) tank.startControlInterval();
    if (!std::exchange(outOfTune, false)) return;

    currentTank().updateTankCoefficients(tuning);
    if (ringOut.active) previousTank().updateTankCoefficients(tuning);
    splashFilter.setCutoff(std::max(lowestSplashHz, tuning.dampingHz), sampleRate);
    pickups.tune(controls, sampleRate);
}

/// There are only two tanks. While both sound, a further change waits and hurries the older one out.
void SpringReverb::followConfig(const SpringTuning& tuning) noexcept {
    const Tank::Config wanted = Tank::computeConfig(currentTank().config(), tuning, sampleRate);
    if (wanted == currentTank().config()) return;

    if (ringOut.active) {
        // The fade takes 3840 samples at 48 kHz. The change itself is not stored: the next update
        // works it out afresh and swaps once the old tank is done.
        ringOut.fadeStep = static_cast<float>(1.0 / (hurriedFadeSeconds * sampleRate));
        return;
    }
    current = 1 - current;
    // Only reached when no tank is ringing out, so the tank set up here is not being heard.
    currentTank().setupTank(wanted);
    ringOut = {.active = true};
    outOfTune = true;
}

/// The states go round in registers: kept in the members, each sample would wait for its last to be stored.
void SpringReverb::excite(const float* left, const float* right, Tank::Input& input, int numSamples) noexcept {
    Drip dripping = drip;
    HighPassLanes splashing = splashFilter;
    for (int i = 0; i < numSamples; ++i) {
        const Float4 signal{left[i], left[i], right[i], right[i]};
        // The level is taken from the sum of both sides, so 0.5 on the left and -0.5 on the right
        // cancel and set off no drip.
        dripping.listen(std::abs(double{left[i]} + right[i]) / 2.0);
        input.signal[i] = signal;
        input.splash[i] = splashing.process(signal) * 0.5f;
        input.drip[i] = dripping.nextNoise();
    }
    // Without these copies back, the followers, the envelope and the filter would start each run
    // from their old states.
    drip = dripping;
    splashFilter = splashing;
}

void SpringReverb::addPreviousTank(Tank::Output& output, int numSamples) noexcept {
    const Tank::Input silence{};
    Tank::Output old;
    previousTank().processTank(silence, old, numSamples);
    for (int i = 0; i < numSamples; ++i) {
        output.loop[i] += old.loop[i] * ringOut.gain;
        output.splash[i] += old.splash[i] * ringOut.gain;
        ringOut.gain -= ringOut.fadeStep;
    }
    // The ring-out ends with its fade or with the tank's own life, whichever comes first.
    // `startRun` ends the run there, and clearing it frees the tank for the next change.
    if (ringOut.gain <= 0.0f || previousTank().samplesLeftToLive() == 0) ringOut = {};
}

} // namespace tarnovela::dsp
