/*
 * Produces the difference that a chorus, a flanger or a phaser makes to a pair of channels, one
 * sample at a time. `prepare` has to come first, then `update` turns the controls into delays,
 * frequencies and level corrections, on which `process` relies. The two delay effects read their
 * rings where the LFO points and only then push the input with its feedback, while the phaser
 * sends its last output round through a chain of all-pass sections. `restart` clears the
 * feedback's memory but not the rings.
 */
#include "DSP/Mod/ModEffects.h"

namespace tarnovela::dsp {
namespace {

constexpr double chorusRingSeconds = 0.03;
constexpr double flangerRingSeconds = 0.012;

// In samples per sample: a delay that moves is a pitch bend.
constexpr double fastestChorusRetune = 0.005;
// A delay that grows by 0.5 samples per sample plays at half speed, one that shrinks as fast at
// one and a half times.
constexpr double fastestFlangerSweep = 0.5;

constexpr double phaserQ = 0.6;
constexpr double highestPhaserHz = 18000.0;

// One tap of the chorus, with phases in cycles. Its delay is base + swing · share · LFO + extra,
// and the right channel adds spread times its shift to the phase.
struct ChorusVoice {
    double phaseOffset;
    double rightPhaseShift; ///< At full spread.
    double swingShare;
    double extraSeconds;
};

using ChorusVoices = std::array<ChorusVoice, 2>;
// At full spread the left side hears the phases 0 and 0.75, the right −0.25 and 1, which are the
// same two with the voices swapped.
constexpr ChorusVoices classicVoices{{{0.0, -0.25, 1.0, 0.0}, {0.75, 0.25, 0.5, 0.002}}};
constexpr ChorusVoices ensembleVoices{{{0.0, -1.0 / 3.0, 1.0, 0.0}, {1.0 / 3.0, -1.0 / 3.0, 1.0, 0.0}}};

/// Gains that hold the loudness steady, for resonances from −0.9 to 0.9 in steps of 0.1.
using Compensation = std::array<double, 19>;

// clang-format off
constexpr Compensation flangerCompensation{
     1.227, 1.161, 1.155, 1.159, 1.164, 1.170, 1.176, 1.181, 1.186, 1.0,
     0.992, 0.984, 0.976, 0.968, 0.961, 0.958, 0.967, 1.007, 1.169};

constexpr std::array<Compensation, ModMappings::maxNotches> phaserCompensation{{
    {0.847, 1.027, 1.142, 1.220, 1.274, 1.312, 1.338, 1.354, 1.362, 1.0,
     0.979, 0.952, 0.921, 0.885, 0.843, 0.794, 0.738, 0.673, 0.597},
    {0.705, 0.853, 0.952, 1.019, 1.065, 1.097, 1.119, 1.132, 1.139, 1.0,
     0.987, 0.970, 0.947, 0.920, 0.886, 0.845, 0.792, 0.724, 0.634},
    {0.676, 0.816, 0.907, 0.969, 1.011, 1.041, 1.061, 1.074, 1.080, 1.0,
     0.994, 0.984, 0.967, 0.945, 0.916, 0.877, 0.824, 0.752, 0.654},
    {0.635, 0.763, 0.850, 0.909, 0.951, 0.980, 0.999, 1.012, 1.018, 1.0,
     0.997, 0.988, 0.973, 0.951, 0.921, 0.879, 0.821, 0.743, 0.637},
    {0.604, 0.728, 0.814, 0.873, 0.914, 0.943, 0.963, 0.976, 0.983, 1.0,
     0.998, 0.990, 0.976, 0.954, 0.923, 0.880, 0.821, 0.741, 0.633},
    {0.574, 0.691, 0.773, 0.830, 0.871, 0.901, 0.921, 0.935, 0.943, 1.0,
     1.000, 0.994, 0.982, 0.961, 0.931, 0.889, 0.831, 0.750, 0.639}}};
// clang-format on

double compensationAt(const Compensation& table, double resonance) noexcept {
    // A resonance of 0.25 gives column 11.5, halfway between the entries for 0.2 and 0.3. At 0.9
    // the column is 18, but `below` stops at 17 and the fraction becomes 1, so that nothing past
    // the table is read. Expects a resonance of at least −0.9.
    const double column = (resonance + ModMappings::largestFeedback) * 10.0;
    const int below = std::min(static_cast<int>(column), static_cast<int>(table.size()) - 2);
    return table[below] + (column - below) * (table[below + 1] - table[below]);
}

/// At full spread the right side sweeps against the left.
ChannelPair sweepOffsets(double spread) noexcept { return {0.0, spread / 2.0}; }

/// How fast the flanger's curve moves the delay at its steepest, in whole delays per cycle.
constexpr double steepestFlangerSlope(LfoShape shape) noexcept {
    // The curve in `delayFor` is steepest at its start, about 4.8 whole delays per unit of
    // `amount`, and the triangle moves `amount` by 2 units per cycle. The rounded shapes are slow
    // there and fastest where the curve is already flatter.
    if (shape == LfoShape::triangle) return 9.6;
    return shape == LfoShape::optical ? 5.57 : 5.58;
}

} // namespace

void FeedbackDelay::prepare(double longestSeconds, double sampleRate) {
    for (DelayLine& ring : rings) ring.prepare(ceilToInt(longestSeconds * sampleRate) + 12);
    feedback.prepare(sampleRate);
}

void Chorus::prepare(double rate) {
    sampleRate = rate;
    // The targets are in samples but their key holds no sample rate, so old ones would outlive a
    // change of rate.
    targetSweeps.forget();
    delays.prepare(chorusRingSeconds, rate);
}

void Chorus::restart(const ModControls& controls, const ModLfo& lfo) noexcept {
    delays.feedback.reset();
    // Both variants jump to their targets, as either may be heard next and a glide from old values
    // would bend the pitch.
    for (const bool isEnsemble : {false, true}) sweeps[isEnsemble] = targetSweep(isEnsemble, controls, lfo);
    settled = false;
}

Chorus::Sweep Chorus::targetSweep(bool isEnsemble, const ModControls& controls, const ModLfo& lfo) const noexcept {
    const ModSettings smoothed{.depth = static_cast<float>(controls.depth),
                               .manual = static_cast<float>(controls.manual),
                               .shape = lfo.shape.current,
                               .ensemble = isEnsemble};
    return {ModMappings::chorusBaseSeconds(smoothed.manual, isEnsemble) * sampleRate,
            ModMappings::chorusDepthSeconds(smoothed, controls.rateHz) * sampleRate};
}

void Chorus::update(const ModControls& controls, const ModLfo& lfo) noexcept {
    const SweepKey key{controls.depth, controls.manual, controls.rateHz, lfo.shape.current};
    // Whatever `targetSweep` reads from the controls and the LFO has to be in the key, or a change
    // would go unnoticed.
    const auto& targets = targetSweeps(key, [&](const SweepKey&) {
        return std::array{targetSweep(false, controls, lfo), targetSweep(true, controls, lfo)};
    });
    const auto before = sweeps;
    for (const bool isEnsemble : {false, true}) {
        const Sweep target = targets[isEnsemble];
        auto& [base, swing] = sweeps[isEnsemble];
        base = movedTowards(base, target.baseSamples, fastestChorusRetune);
        // The base moves first, because the swing may use only the room between it and the
        // shortest delay. At 48 kHz that delay is 240 samples, so a base of 300 leaves a swing of
        // 60.
        const double headroom = std::max(0.0, base - ModMappings::shortestChorusSeconds * sampleRate);
        swing = std::clamp(movedTowards(swing, target.swingSamples, fastestChorusRetune), 0.0, headroom);
    }
    settled = sweeps == before;
}

ChannelPair Chorus::voiceSum(bool isEnsemble, double spread, const ModLfo& lfo, bool atOldPhase) noexcept {
    const auto [base, swing] = sweeps[isEnsemble];
    const ChannelPair shortest = ModMappings::shortestChorusSeconds * sampleRate;

    // Both voices on both sides are read at once: left, right, left, right.
    std::array<DelayLine::CubicPlace, floatLanes> places;
    const ChorusVoices& voices = isEnsemble ? ensembleVoices : classicVoices;
    for (std::size_t v = 0; v < voices.size(); ++v) {
        const ChorusVoice& voice = voices[v];
        const ChannelPair offsets{voice.phaseOffset + 0.0, voice.phaseOffset + spread * voice.rightPhaseShift};
        // While the LFO glides to a new phase, the caller asks for the sum at the old phase too
        // and blends the two.
        const ChannelPair value =
            atOldPhase ? lfo.valueAt(lfo.oldPhase() + offsets) : lfo.valueAhead(offsets, offsetTurns[isEnsemble][v]);
        const ChannelPair delay = value * swing * voice.swingShare + base + voice.extraSeconds * sampleRate;
        // Both rings have the same length.
        std::ranges::copy(placesOf(delays.rings[0], xsimd::max(delay, shortest)), places.begin() + 2 * v);
    }
    const auto& [left, right] = delays.rings;
    const auto [first, second, third, fourth] = lanesOf(readCubic({&left, &right, &left, &right}, places));
    return ChannelPair{static_cast<double>(first) + third, static_cast<double>(second) + fourth} / 2.0;
}

ChannelPair Chorus::process(ChannelPair x, const ModControls& controls, const ModLfo& lfo) noexcept {
    const ChannelPair voices = ensemble.blend([&](bool isEnsemble) {
        return lfo.glide.blend(true, false,
                               [&](bool atOldPhase) { return voiceSum(isEnsemble, controls.spread, lfo, atOldPhase); });
    });
    const double loopGain = controls.feedback / 2.0;
    delays.push(x, voices, loopGain);

    // The mean of two unlike voices is about 3 dB down, which √2 gives back, and √(1 − g²) offsets
    // what the loop adds. Feedback 0.9 makes g 0.45 and the factor 1.26.
    const double levelCorrection =
        loopCorrection(loopGain, [](double gain) { return std::numbers::sqrt2 * std::sqrt(1.0 - gain * gain); });
    return levelCorrection * controls.wet * voices - (1.0 - controls.dry) * x;
}

void Flanger::prepare(double rate) {
    sampleRate = rate;
    delays.prepare(flangerRingSeconds, rate);
}

void Flanger::restart() noexcept {
    delays.feedback.reset();
    // Left empty, so that the next sample starts at its target instead of sweeping there from an
    // old delay.
    delaySamples = {};
}

void Flanger::update(const ModControls& controls, const ModLfo& lfo) noexcept {
    const double longestSeconds = longestSecondsFor(controls.manual, ModMappings::flangerDelaySeconds);
    longestDelaySamples = longestSeconds * sampleRate;

    double slope = steepestFlangerSlope(lfo.shape.current);
    if (lfo.shape.fade.isRunning()) slope = std::max(slope, steepestFlangerSlope(lfo.shape.previous));
    // In samples per sample. A delay of 10 ms at 10 Hz with the triangle at full depth gives 0.96,
    // over the limit of 0.5, so the depth shrinks to 0.52 and the sweep keeps its form.
    const double speed = longestDelaySamples / sampleRate * controls.rateHz * slope * controls.depth;
    depth = speed > fastestFlangerSweep ? controls.depth * fastestFlangerSweep / speed : controls.depth;

    levelCorrection = correctionFor(controls.resonance, [](double resonance) {
        const double squared = resonance * resonance;
        return std::sqrt(2.0 * (1.0 - squared) / (2.0 - squared)) * compensationAt(flangerCompensation, resonance);
    });
}

/// Exponential, so that the notches move evenly in pitch, over six octaves.
ChannelPair Flanger::delayFor(ChannelPair lfoValue) const noexcept {
    constexpr double curvature = 4.835428695287495;
    // At depth 0 the amount stays 0, which leaves the delay at its longest; depth decides how far
    // it sweeps down from there.
    const ChannelPair amount =
        xsimd::min(xsimd::max((lfoValue + 1.0) / 2.0 * depth, ChannelPair(0.0)), ChannelPair(1.0));
    // e^(k (1 − a)) as e^k e^(−k a), with the exponential that serves −60..0 and costs a fraction of the library's.
    const double steepest = std::exp(curvature);
    const ChannelPair rise = steepest * adaa::expOfNegative(-curvature * amount);
    const ChannelPair curve = 1.0 - (rise - 1.0) * (1.0 / (steepest - 1.0));
    // The factor runs from 1 to 1/64, so 480 samples sweep down to 7.5, and never below 2.
    return xsimd::max(ChannelPair(2.0), (1.0 - curve * 63.0 / 64.0) * longestDelaySamples);
}

ChannelPair Flanger::process(ChannelPair x, const ModControls& controls, const ModLfo& lfo) noexcept {
    const ChannelPair offsets = sweepOffsets(controls.spread);
    const auto targets = lanesOf(delayFor(lfo.valueAhead(offsets, offsetTurn)));
    const auto move = [&](std::size_t channel) {
        const double target = targets[channel];
        // `update` limits the LFO's part of the movement only. Turning Manual or Depth moves the
        // target too, so the step is limited again here.
        delaySamples[channel] = movedTowards(delaySamples[channel].value_or(target), target, fastestFlangerSweep);
        return *delaySamples[channel];
    };
    const ChannelPair delay{move(0), move(1)};

    const ChannelPair oldDelay = lfo.glide.isRunning() ? delayFor(lfo.valueAt(lfo.oldPhase() + offsets)) : delay;
    const ChannelPair delayed =
        lfo.glide.blend(oldDelay, delay, [&](ChannelPair samples) { return delays.readCubic(samples); });
    delays.push(x, delayed, controls.resonance);
    // With x added this is (1 − wet) · x + wet · correction · (x + polarity · delayed) / 2.
    return controls.wet * (levelCorrection * 0.5 * (controls.polarity * delayed + x) - x);
}

void Phaser::prepare(double rate) noexcept {
    sampleRate = rate;
    feedback.prepare(rate);
}

void Phaser::restart() noexcept {
    sections.reset();
    feedback.reset();
    lastOutput = 0.0;
}

void Phaser::update(const ModControls& controls) noexcept {
    centreHz = centreFor(controls.manual, ModMappings::phaserCentreHz);
    levelCorrection = compensationAt(phaserCompensation[notches.current - 1], controls.resonance);
}

ChannelPair Phaser::process(ChannelPair x, const ModControls& controls, const ModLfo& lfo) noexcept {
    const ChannelPair sweep = lfo.valueAhead(sweepOffsets(controls.spread), offsetTurn);
    // Full depth spans the ±3 octaves that `exp2OfSweep` can take: a centre of 1 kHz moves between
    // 125 Hz and 8 kHz.
    const ChannelPair sweptHz = centreHz * exp2OfSweep(ModMappings::phaserSweepOctaves * controls.depth * sweep);
    // The limit of 0.45 of the sample rate keeps the angle within what `tanOfAngle` can take.
    const ChannelPair hz = xsimd::min(
        xsimd::min(xsimd::max(sweptHz, ChannelPair(ModMappings::lowestPhaserHz)), ChannelPair(highestPhaserHz)),
        ChannelPair(0.45 * sampleRate));

    // The unheard sections run too, so that they are warm when more notches are asked for.
    const auto after = sections.process(x + feedback.process(lastOutput, controls.resonance),
                                        {tanOfAngle(pi * hz / sampleRate), 0.5 / phaserQ});
    // `after[0]` is the chain's input, so `after[count]` has passed `count` sections. Each turns
    // the phase through a full circle and so adds one notch. The feedback uses this output one
    // sample later.
    lastOutput = notches.blend([&after](int count) { return after[count]; });
    return controls.wet * ((controls.polarity * lastOutput + x) * levelCorrection / 2.0 - x);
}

// Each section gives slope · input + its own offset, and the offset depends on its state alone. So the input of every
// section is a straight line in the chain's input, drawn before that input is known: in the loop through the feedback
// the input then waits for two steps, not for four in each section.
AllPassChain::Inputs AllPassChain::process(ChannelPair input, Design design) noexcept {
    const auto [g, R] = design;
    const ChannelPair h = 1.0 / (1.0 + 2.0 * R * g + g * g);
    const ChannelPair gh = g * h;
    const ChannelPair slope = 1.0 - 4.0 * R * gh;

    std::array<ChannelPair, sectionCount> rest;
    Inputs gainOf, offsetOf;
    gainOf[0] = 1.0;
    offsetOf[0] = 0.0;
    for (std::size_t i = 0; i < sectionCount; ++i) {
        const auto [s1, s2] = sections[i];
        // A section's band-pass is gh · input + rest, and its output is the input less 4R times
        // that band-pass, hence the slope and the offset.
        rest[i] = s1 - gh * ((2.0 * R + g) * s1 + s2);
        gainOf[i + 1] = gainOf[i] * slope;
        offsetOf[i + 1] = offsetOf[i] * slope - 4.0 * R * rest[i];
    }

    Inputs after;
    for (std::size_t i = 0; i < after.size(); ++i) after[i] = gainOf[i] * input + offsetOf[i];
    // The states move only now, because every `rest` had to come from the old ones.
    for (std::size_t i = 0; i < sectionCount; ++i) {
        auto& [s1, s2] = sections[i];
        const ChannelPair bp = gh * after[i] + rest[i];
        s2 = s2 + 2.0 * g * bp;
        s1 = 2.0 * bp - s1;
    }
    return after;
}

} // namespace tarnovela::dsp
