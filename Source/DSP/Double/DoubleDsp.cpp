/*
 * Sums the input to mono, high-passes it into a ring, and lets two voices read detuned, delayed
 * copies from that ring, which are panned and added to the dry signal. Audio runs per sample,
 * while the voicing, the ducking and the panning are worked out once per clock tick and walked to
 * in between. Within a sample the ring is fed before the voices read it. Switching off fades the
 * copies out first and then falls back to an idle path that feeds the ring and leaves the buffer
 * alone.
 */
#include "DSP/Double/DoubleDsp.h"

#include <utility>

namespace tarnovela::dsp {
namespace {

// Has to cover the farthest look back: 28 ms of delay, 10.4 ms of drift, 8 ms of reader range and
// 10 ms of correlation window make 56.4 ms. Raising any of those uses up the margin.
constexpr double ringSeconds = 0.068;
constexpr double highPassHz = 120.0;
constexpr double controlGlideSeconds = 0.05;
constexpr double monoCopyGain = 0.70710678;
constexpr double deepestDuckDb = -3.0;

/// Below this intensity the copies fade out altogether.
constexpr double fullyOpenIntensity = 0.05;

struct VoiceCharacter {
    std::uint32_t seed;
    double tiltDb;
    double side; ///< −1 is left.
};

// The order matches the pairs in voicingFor(): voice 0 is flat, darker and on the left, voice 1
// sharp, brighter and on the right.
constexpr std::array<VoiceCharacter, DoubleDsp::numVoices> characters{{{4660, -1.5, -1.0}, {8738, 1.5, 1.0}}};

struct Voicing {
    std::array<double, DoubleDsp::numVoices> delayMs, detuneCents;
    double driftDepthMs, delaySlew;
    double copyLevelDb, dryTrimDb;
};

constexpr double throughThree(double x, double atZero, double atHalf, double atOne) noexcept {
    return x <= 0.5 ? atZero + (atHalf - atZero) * 2.0 * x : atHalf + (atOne - atHalf) * 2.0 * (x - 0.5);
}

// Intensity 0 gives −1.5 and 2 cents with the copies at −16 dB; intensity 1 gives −16 and 20 cents
// with the copies at 0 dB. The dry voice gives way only above half intensity, down to −2.5 dB.
Voicing voicingFor(double intensity, double tightness) noexcept {
    const double a = clampToUnit(intensity);
    const double t = clampToUnit(tightness);
    const double detuneShare = std::pow(a, 1.4);
    return {.delayMs = {throughThree(t, 18.0, 10.0, 5.0), throughThree(t, 28.0, 16.0, 8.0)},
            .detuneCents = {-(1.5 + 14.5 * detuneShare), 2.0 + 18.0 * detuneShare},
            .driftDepthMs = (0.8 * a + 0.5) * throughThree(t, 8.0, 5.0, 2.0),
            .delaySlew = 2.0 + 6.0 * a,
            .copyLevelDb = -16.0 * std::pow(1.0 - a, 1.4),
            .dryTrimDb = -2.5 * std::max(2.0 * a - 1.0, 0.0)};
}

// A NaN or infinity counts as 0 here, since it would otherwise stay in the high-pass state and the
// ducker's followers.
double finiteMonoOf(Frame frame) noexcept {
    return (static_cast<double>(finiteOr(frame[0], 0.0f)) + finiteOr(frame[1], 0.0f)) / 2.0;
}

} // namespace

void DoubleDsp::TransientDucker::prepare(double sampleRate) noexcept {
    fast.setTimes(0.0005, 0.005, sampleRate);
    slow.coefficient = onePoleCoefficient(0.04, sampleRate);
    // The gain moves once per tick, in nextGain(), so its coefficient is for the tick rate; the
    // two followers run per sample.
    gain.coefficient = onePoleCoefficient(0.04, sampleRate / DoubleClock::intervalSamples);
}

void DoubleDsp::TransientDucker::reset() noexcept {
    fast.value = slow.value = 0.0;
    gain.value = 1.0;
}

void DoubleDsp::TransientDucker::listen(double level) noexcept {
    fast.next(level);
    slow.next(level);
}

double DoubleDsp::TransientDucker::nextGain() noexcept {
    // The fast level has to exceed twice the slow one to count as a transient: a ratio of 3 gives
    // 0.5, and 4 or more gives 1. The small constant keeps silence from dividing by zero.
    const double transient = clampToUnit((fast.value / (slow.value + 1e-9) - 2.0) * 0.5);
    const double target = 1.0 - (1.0 - dbToGain(deepestDuckDb)) * transient;
    // Ducks at once but recovers gradually: the minimum takes the gain straight down, and next()
    // then eases it back up once the target rises.
    gain.value = std::min(gain.value, target);
    return gain.next(target);
}

void DoubleDsp::CorrelationSums::add(double left, double right) noexcept {
    product += left * right;
    leftEnergy += left * left;
    rightEnergy += right * right;
}

void DoubleDsp::prepare(double rate, int /*maxBlockSize*/, int channelCount) {
    const double sampleRate = usableSampleRate(rate);
    numChannels = usableChannelCount(channelCount);
    ring.prepare(ceilToInt(ringSeconds * sampleRate) + 4);
    highPass.coefficients = designSvf(highPassHz, 0.7071, sampleRate);
    for (int v = 0; v < numVoices; ++v) voices[v].voice.prepare(sampleRate, characters[v].seed, characters[v].tiltDb);

    ducker.prepare(sampleRate);
    intensity = width = {onePoleCoefficient(controlGlideSeconds, sampleRate / DoubleClock::intervalSamples)};
    onRamp.setDuration(glideSeconds, sampleRate);
    inputMeter.prepare(sampleRate);
    outputMeter.prepare(sampleRate);
    prepared = true;
    reset();
}

// Snaps to the current settings instead of gliding there, so the settings should be in place
// first. The voices' pan gains start at 0 and are aimed at the first tick.
void DoubleDsp::reset() noexcept {
    ring.clear();
    highPass.reset();
    ducker.reset();
    clock.reset();
    for (auto& [voice, left, right] : voices) {
        voice.reset();
        left = right = {};
    }
    intensity.value = clampToUnit(settings.amount);
    width.value = clampToUnit(settings.width);
    dryTrim = {1.0};
    sums = {};
    onRamp.jumpTo(oneIf(settings.on));
    idle = !settings.on;
    active.store(settings.on);
}

void DoubleDsp::process(juce::AudioBuffer<float>& buffer) noexcept {
    const Block block{buffer, numChannels};
    if (!prepared || block.isEmpty()) return;

    inputMeter.update(buffer, block.numChannels);
    onRamp.target = oneIf(settings.on);
    if (idle && !settings.on) {
        listenWhileIdle(block);
        outputMeter.take(inputMeter.lastReading); // The input passes untouched.
    } else {
        for (int i = 0; i < block.numSamples; ++i) {
            listen(finiteMonoOf(block.frame(i)));
            const bool controlsDue = clock.tick();
            // The fade-out can end in the middle of a block; the remaining samples then just feed
            // the ring. Testing the setting as well lets the first sample after switching on
            // through, while idle is still true.
            if (idle && !settings.on) continue;

            if (controlsDue) updateVoices();
            addCopies(block, i);
            idle = onRamp.restsAtZero();
        }
        outputMeter.update(buffer, block.numChannels);
    }
    publish();
}

/// The ring fills while idle too, so that the copies have something to sing the moment they come in. The filter and
/// the ducker are worked on as copies, which the compiler can keep in registers.
void DoubleDsp::listenWhileIdle(const Block& block) noexcept {
    SvfSection filter = highPass;
    TransientDucker listener = ducker;
    for (int i = 0; i < block.numSamples; ++i) {
        const double filtered = filter.highPass(finiteMonoOf(block.frame(i)));
        ring.push(static_cast<float>(filtered));
        listener.listen(std::abs(filtered));
        // The result is dropped, but the count keeps its place for the return to the active path.
        clock.tick();
    }
    highPass = filter;
    ducker = listener;
}

void DoubleDsp::listen(double mono) noexcept {
    const double filtered = highPass.highPass(mono);
    ring.push(static_cast<float>(filtered));
    ducker.listen(std::abs(filtered));
}

void DoubleDsp::updateVoices() noexcept {
    intensity.next(clampToUnit(settings.amount));
    width.next(clampToUnit(settings.width));
    // Tightness goes in unsmoothed: it affects only the delay and its drift, whose speed the voice
    // limits itself.
    const Voicing voicing = voicingFor(intensity.value, settings.tightness);
    // Copies at intensity 0 would still sound at −16 dB, so this factor closes them: an intensity
    // of 0.025 halves the gain.
    const double copyGain = ducker.nextGain() * clampToUnit(intensity.value / fullyOpenIntensity);
    dryTrim.aimAt(dbToGain(voicing.dryTrimDb));

    for (int v = 0; v < numVoices; ++v) {
        auto& [voice, left, right] = voices[v];
        voice.update({.delayMs = voicing.delayMs[v],
                      .driftDepthMs = voicing.driftDepthMs,
                      .delaySlew = voicing.delaySlew,
                      .detuneCents = voicing.detuneCents[v],
                      .levelDb = voicing.copyLevelDb,
                      .gain = copyGain});
        // Equal-power panning. At width 0 both channels get 0.707 of each copy; at width 1 the
        // left voice has angle 0 and is heard on the left alone.
        const double panAngle = (1.0 + characters[v].side * width.value) * pi / 4.0;
        left.aimAt(std::cos(panAngle));
        right.aimAt(std::sin(panAngle));
    }
}

void DoubleDsp::addCopies(const Block& block, int i) noexcept {
    double copies = 0.0, leftCopies = 0.0, rightCopies = 0.0;
    for (PannedVoice& panned : voices) {
        const double copy = panned.voice.process(ring);
        copies += copy;
        leftCopies += copy * panned.left.next();
        rightCopies += copy * panned.right.next();
    }

    const double on = onRamp.next();
    // Blends the trim in with the switch ramp, so that at 0 the dry gain is exactly 1. A trim of
    // 0.75 halfway through the ramp gives 0.875.
    const double dryGain = (dryTrim.next() - 1.0) * on + 1.0;
    // Returns the sample as written, so that the correlation is measured on the output.
    const auto mix = [&](int channel, double wet) {
        return block.at(channel, i) = static_cast<float>(block.at(channel, i) * dryGain + wet * on);
    };
    // The mono gain equals what each channel gets at width 0.
    if (block.numChannels == 1)
        mix(0, copies * monoCopyGain);
    else
        sums.add(mix(0, leftCopies), mix(1, rightCopies));
}

void DoubleDsp::publish() noexcept {
    for (int v = 0; v < numVoices; ++v) {
        delayMs[v].store(static_cast<float>(voices[v].voice.delayMs()));
        detuneCents[v].store(static_cast<float>(voices[v].voice.detuneCents()));
    }

    constexpr double silentEnergy = 1e-6;
    constexpr float blockWeight = 0.2f;
    // Takes the sums and clears them, so each block is measured by itself.
    const auto [product, leftEnergy, rightEnergy] = std::exchange(sums, {});
    // Near silence on either side holds the last reading and avoids a division by zero. A mono
    // block adds nothing to the sums and so holds it too.
    if (leftEnergy > silentEnergy && rightEnergy > silentEnergy) {
        const auto measured = static_cast<float>(product / std::sqrt(leftEnergy * rightEnergy));
        const float shown = correlation.load();
        // Moves a fifth of the way per block: from 1.0, a measured 0.5 shows as 0.9. A non-finite
        // value would stick in the smoothed reading.
        if (std::isfinite(measured)) correlation.store(shown + (measured - shown) * blockWeight);
    }
    active.store(!idle);
}

} // namespace tarnovela::dsp
