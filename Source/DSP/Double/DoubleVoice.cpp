/*
 * Makes one copy of the voice by reading a shared ring at a position that creeps, which shifts the
 * pitch, and splices the reader back when it leaves an 8 ms range. Four slow random drifts move
 * delay, level, tone and detune. They advance in update(), once per clock tick, and stepped
 * controls carry the results to process(), which runs per sample. The ring belongs to the caller
 * and must hold the current sample before process() reads it.
 */
#include "DSP/Double/DoubleVoice.h"

#include <utility>

namespace tarnovela::dsp {
namespace {

constexpr double rangeSeconds = 0.008;
constexpr double shortestLagSeconds = 0.0025;
constexpr double crossfadeSeconds = 0.008;
constexpr double correlationSeconds = 0.01;
constexpr double searchRateHz = 24000.0;
constexpr double lowestUsefulCorrelation = 0.5;

constexpr double bandSplitHz = 1500.0;
constexpr double detuneDriftShare = 0.25;
constexpr double levelDriftDb = 0.5;
constexpr double tiltDriftDb = 0.5;

/// A delay that changes this fast bends the pitch by one cent.
constexpr double slewMsPerSecond = 0.577705;

int longestDelayIn(const DelayLine& ring) noexcept { return ring.mask - 4; }

// Delays beyond the ring's reach are held at the longest one.
double readBehindNewest(const DelayLine& ring, double delaySamples) noexcept {
    return ring.readCubic(std::min<double>(delaySamples + 1.0, longestDelayIn(ring)));
}

} // namespace

void DriftNoise::prepare(std::uint32_t seed, Pace pace, double ticksPerSecond) noexcept {
    // Seeding happens here alone; reset() lets the random sequence run on.
    random = {seed};
    shortestTicks = std::max(1, static_cast<int>(pace.shortestSeconds * ticksPerSecond));
    // Never below the shortest, so the span in next() cannot be negative.
    longestTicks = std::max(shortestTicks, static_cast<int>(pace.longestSeconds * ticksPerSecond));
    glide.coefficient = 1.0 - std::exp(-1.0 / std::max(pace.approachSeconds * ticksPerSecond, 1.0));
}

void DriftNoise::reset() noexcept {
    glide.value = target = 0.0;
    // Makes the first next() draw a target at once.
    countdown = 0;
}

double DriftNoise::next() noexcept {
    if (--countdown < 1) {
        target = random.next();
        // Maps a draw from −1..1 to the span between the two limits. With 900 and 2400 ticks, a
        // draw of 0 holds the target for 1650.
        countdown = static_cast<int>((random.next() + 1.0) * 0.5 * (longestTicks - shortestTicks)) + shortestTicks;
    }
    return glide.next(target);
}

void SplicingReader::prepare(double sampleRate) noexcept {
    range = rangeSeconds * sampleRate;
    // Lags of 2.5 to 8 ms are the periods of 400 down to 125 Hz; a higher voice can still match
    // over several periods.
    shortestLag = roundToInt(shortestLagSeconds * sampleRate);
    longestLag = roundToInt(range);
    searchStep = std::max(1, roundToInt(sampleRate / searchRateHz));
    crossfadeLength = std::max(16, roundToInt(crossfadeSeconds * sampleRate));
    correlationWindow = std::max(32, roundToInt(correlationSeconds * sampleRate));
}

void SplicingReader::reset() noexcept {
    // The middle leaves equal room for a flat copy, which falls further behind, and a sharp one,
    // which catches up.
    readPosition = range / 2.0;
    readRate = 0.0;
    splicing = false;
}

double SplicingReader::next(const DelayLine& ring, double delaySamples) noexcept {
    // At 20 cents the rate is about −0.0116 samples per sample, so at 48 kHz the 192 samples from
    // the middle to the edge last some 0.34 s.
    readPosition += readRate;
    // No new splice starts during a crossfade, so the position may stray a little outside the
    // range until it ends.
    if (!splicing && (readPosition < 0.0 || readPosition > range)) splice(ring, delaySamples);
    return splicing ? readBothSides(ring, delaySamples) : readBehindNewest(ring, delaySamples + readPosition);
}

void SplicingReader::splice(const DelayLine& ring, double delaySamples) noexcept {
    const int direction = readPosition > range ? -1 : 1;
    // The extra sample matches the one that readBehindNewest() adds, so the search compares what
    // will be heard.
    const int centre = roundToInt(readPosition + delaySamples) + 1;

    int bestLag = shortestLag;
    // Below any possible correlation, so that the first lag is taken.
    double bestCorrelation = -2.0;
    const auto tryLag = [&](int lag) {
        const double correlation = correlationAt(ring, centre, direction * lag);
        if (correlation > bestCorrelation) {
            bestCorrelation = correlation;
            bestLag = lag;
        }
    };
    for (int lag = shortestLag; lag <= longestLag; lag += searchStep) tryLag(lag);
    // The coarse pass skips lags, and this one fills the gap around its best: with a step of 2 and
    // a best lag of 200 it tries 199 to 201.
    const int firstFineLag = std::max(shortestLag, bestLag - searchStep + 1);
    for (int lag = firstFineLag; lag <= std::min(bestLag + searchStep - 1, longestLag); ++lag) tryLag(lag);

    uncorrelated = bestCorrelation < lowestUsefulCorrelation;
    // With no period to match, a jump of half the range lands near the middle, as far as possible
    // from the next splice.
    const double jump = uncorrelated ? range / 2.0 : bestLag;
    spliceTarget = std::clamp(readPosition + direction * jump, 0.0, range);
    spliceCounter = 0;
    splicing = true;
}

double SplicingReader::correlationAt(const DelayLine& ring, int centre, int offset) const noexcept {
    const auto sampleAt = [&ring](int delay) -> double {
        return ring.read(std::max(1, std::min(delay, longestDelayIn(ring))));
    };
    double product = 0.0, energyHere = 0.0, energyThere = 0.0;
    for (int k = 0; k < correlationWindow; k += searchStep) {
        const double here = sampleAt(centre + k);
        const double there = sampleAt(centre + offset + k);
        product += here * there;
        energyHere += here * here;
        energyThere += there * there;
    }
    // Dividing by the energies keeps a merely louder stretch from winning. In silence the small
    // constant makes the result 0, which splice() treats as uncorrelated.
    return product / std::sqrt(energyHere * energyThere + 1e-20);
}

/// Like signals add in amplitude and unlike ones in power, so each needs its own curve to keep the level.
double SplicingReader::readBothSides(const DelayLine& ring, double delaySamples) noexcept {
    // The new position creeps at the same rate as the old one, which next() has already moved, so
    // both sides keep the detuned pitch.
    spliceTarget += readRate;
    const double progress = (spliceCounter + 0.5) / crossfadeLength;
    // Halfway through, unlike signals get 0.707 each and like ones 0.5 each.
    const double newWeight = uncorrelated ? std::sin(progress * pi / 2.0) : 0.5 - 0.5 * std::cos(progress * pi);
    const double oldWeight = uncorrelated ? std::cos(progress * pi / 2.0) : 1.0 - newWeight;
    const double y = readBehindNewest(ring, delaySamples + readPosition) * oldWeight +
                     readBehindNewest(ring, delaySamples + spliceTarget) * newWeight;
    if (++spliceCounter >= crossfadeLength) {
        readPosition = spliceTarget;
        splicing = false;
    }
    return y;
}

void DoubleVoice::prepare(double rate, std::uint32_t seed, double tiltDb) noexcept {
    sampleRate = rate;
    tiltBaseDb = tiltDb;
    const double ticksPerSecond = rate / DoubleClock::intervalSamples;
    // The seed is varied for each drift, so that the four do not move in step.
    delayDrift.prepare(seed ^ 161u, {0.6, 1.6, 0.35}, ticksPerSecond);
    levelDrift.prepare(seed ^ 178u, {0.7, 2.0, 0.4}, ticksPerSecond);
    toneDrift.prepare(seed ^ 195u, {0.9, 2.4, 0.5}, ticksPerSecond);
    detuneDrift.prepare(seed ^ 229u, {2.5, 6.0, 1.2}, ticksPerSecond);
    bandSplit.setCutoff(bandSplitHz, rate);
    reader.prepare(rate);
    reset();
}

void DoubleVoice::reset() noexcept {
    for (DriftNoise* drift : {&delayDrift, &levelDrift, &toneDrift, &detuneDrift}) drift->reset();
    reader.reset();
    bandSplit.reset();
    // A gain of 0 lets the copy fade in over the first tick after a reset.
    driftDelay = gain = {};
    lowBandGain = highBandGain = {1.0};
    delaySet = false;
}

void DoubleVoice::update(const Aim& aim) noexcept {
    updateDelay(aim);

    // The drift takes up to a quarter either way: an aim of 20 cents wanders between 15 and 25.
    detune = (detuneDrift.next() * detuneDriftShare + 1.0) * aim.detuneCents;
    reader.setDetune(detune);

    // The level drifts in decibels, while the aim's gain multiplies afterwards, so that a gain of
    // 0 silences the copy completely.
    gain.aimAt(dbToGain(levelDrift.next() * levelDriftDb + aim.levelDb) * aim.gain);

    const double tiltDb = toneDrift.next() * tiltDriftDb + tiltBaseDb;
    // Half the tilt goes to each band with opposite sign: 1.5 dB takes 0.75 dB off the lows and
    // adds it to the highs.
    lowBandGain.aimAt(dbToGain(-tiltDb / 2.0));
    highBandGain.aimAt(dbToGain(tiltDb / 2.0));
}

void DoubleVoice::updateDelay(const Aim& aim) noexcept {
    const double target = (delayDrift.next() * aim.driftDepthMs + aim.delayMs) * sampleRate / 1000.0;
    // The first update after a reset goes straight to its delay; walking there from 0 at the
    // limited speed would take seconds.
    if (!std::exchange(delaySet, true)) driftDelay.value = target;

    // Limits the pitch bend of a moving delay to delaySlew cents. At 8 cents that is about 0.148
    // samples per tick, whatever the sample rate.
    const double largestChange =
        sampleRate / 1000.0 * aim.delaySlew * slewMsPerSecond * DoubleClock::intervalSamples / sampleRate;
    driftDelay.aimAt(movedTowards(driftDelay.value, target, largestChange));
}

float DoubleVoice::process(const DelayLine& ring) noexcept {
    const double y = reader.next(ring, driftDelay.next());
    const double low = bandSplit.lowPass(y);
    // The high band is what the low-pass leaves over, so with both band gains at 1 the sum is the
    // signal itself.
    return static_cast<float>(((y - low) * highBandGain.next() + low * lowBandGain.next()) * gain.next());
}

} // namespace tarnovela::dsp
