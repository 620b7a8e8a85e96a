/*
 * Holds the audio under a ceiling by working out the gain from the input at once, while the audio
 * itself waits in delay lines. `process` takes the settings and limits the block in short runs:
 * ramps, boost, peak detection and gains, then the output. The meters read the block before and
 * after. The detector, the gain stages and the delays also run while the limiter is off, so that
 * it can be switched at any sample without a jump in time. `prepare` must come first, as it sizes
 * the delays for the sample rate.
 */
#include "DSP/Limiter/LimiterEngine.h"

#include <span>
#include <utility>

namespace tarnovela::dsp {
namespace {

constexpr double lookaheadSeconds = 0.0015;

// 72 samples at 48 kHz. The lower bound keeps at least one sample of lookahead at very low rates.
int lookaheadSamples(double sampleRate) noexcept { return std::max(1, roundToInt(lookaheadSeconds * sampleRate)); }

/// A NaN, or a sample 120 dB above full scale, is a fault upstream and not a peak to duck for.
float screened(float sample) noexcept { return std::abs(sample) <= 1e6f ? sample : 0.0f; }

/// The clip catches what little the smoothing lets through, and the dry signal's peaks during a fade.
float clippedMix(float dry, float limited, float on, float ceiling) noexcept {
    // The mix needs a clamp of its own because its dry part is not limited: dry 0.9 and clipped
    // 0.5 at half fade give 0.7, over a ceiling of 0.5.
    const float clipped = std::clamp(limited, -ceiling, ceiling);
    return on < 1.0f ? std::clamp(crossfade(dry, clipped, on), -ceiling, ceiling) : clipped;
}

/// As `count` calls of `DelayLine::delayed`. A run no longer than the delay takes out only what was there before it,
/// and so can take it all out first, and put the run in after, as two copies.
void delayRun(DelayLine& line, const float* input, float* output, int count, int delaySamples) noexcept {
    // In a longer run, the later outputs are inputs of the same run, which are not in the ring
    // yet, so it goes sample by sample.
    if (count > delaySamples) {
        for (int i = 0; i < count; ++i) output[i] = line.delayed(input[i], delaySamples);
        return;
    }
    // A stretch that passes the end of the ring comes as two pieces: 20 samples from slot 120 of
    // 128 are 8 there and 12 from slot 0.
    const auto ring = std::span{line.storage};
    const auto piecesAt = [&](int start) {
        const int beforeWrap = std::min(count, static_cast<int>(ring.size()) - start);
        return std::pair{ring.subspan(start, beforeWrap), ring.first(count - beforeWrap)};
    };
    // The old samples leave before the new ones go in, as the two stretches can overlap when the
    // ring is little longer than the delay. `output` is thus filled before `input` is read, so the
    // two must not share memory.
    const auto [oldest, oldestWrapped] = piecesAt((line.writeIndex - delaySamples) & line.mask);
    std::copy(oldestWrapped.begin(), oldestWrapped.end(), std::copy(oldest.begin(), oldest.end(), output));
    const auto [newest, newestWrapped] = piecesAt(line.writeIndex);
    std::copy_n(input + newest.size(), newestWrapped.size(), newestWrapped.begin());
    std::copy_n(input, newest.size(), newest.begin());
    line.writeIndex = (line.writeIndex + count) & line.mask;
}

} // namespace

/// A short run of frames, taken a stage at a time, so that the detector can work on several at once.
struct LimiterEngine::Run {
    static constexpr int length = LimiterPeakDetector::maxRun;
    using Samples = std::array<float, length>;

    // Left unset on construction; only the first `count` values of a run are filled and may be
    // read.
    Samples boosts, ceilings, fades, peaks, estimates, wantedGains, gains;
    std::array<Samples, maxChannels> dry, boosted;
};

// The audio waits for both the detector's own delay and the lookahead, so that the gain is already
// down when the peak comes out.
int LimiterEngine::latencyFor(double sampleRate) noexcept {
    return lookaheadSamples(sampleRate) + TruePeakMeter::delaySamples(TruePeakMeter::modeFor(sampleRate));
}

// The ceiling stays at or below full scale, and the input gain can only boost, by at most 12 dB or
// about 4 times.
LimiterSettings LimiterEngine::sanitise(const LimiterSettings& requested) noexcept {
    constexpr LimiterSettings defaults;
    return {.on = requested.on,
            .ceilingDb = clampedOr(requested.ceilingDb, -30.0f, 0.0f, defaults.ceilingDb),
            .inputDb = clampedOr(requested.inputDb, 0.0f, 12.0f, defaults.inputDb),
            .releaseMs = clampedOr(requested.releaseMs, 10.0f, 500.0f, defaults.releaseMs)};
}

// Gives every stage a usable size and state, then withdraws `prepared`, so that `process` leaves
// audio alone until the host's rate is known.
LimiterEngine::LimiterEngine() {
    prepare(defaultSampleRate, 0, maxChannels);
    prepared = false;
}

void LimiterEngine::prepare(double rate, int /*maxBlockSize*/, int numChannels) {
    sampleRate = usableSampleRate(rate);
    channelCount = usableChannelCount(numChannels);
    const int latency = latencyFor(sampleRate);
    latencySamples.store(latency);

    peaks.prepare(sampleRate);
    attack.prepare(sampleRate, lookaheadSamples(sampleRate));
    for (auto& line : dryDelays) line.prepare(latency + 1);
    inputGainDelay.prepare(latency + 1);
    lateEstimates.delay.prepare(latency + 1);
    prepareGlides(sampleRate, ceilingGain, inputGain, onRamp);

    outputTruePeaks.mode = TruePeakMeter::modeFor(sampleRate);
    inputMeter.prepare(sampleRate);
    outputMeter.prepare(sampleRate);
    history.prepare(sampleRate);
    // Must precede `reset`, which sets the ramps straight to these values instead of gliding
    // there.
    applied = sanitise(settings);
    prepared = true;
    reset();
}

void LimiterEngine::reset() noexcept {
    peaks.reset();
    attack.reset();
    release.reset();
    for (auto& line : dryDelays) line.clear();
    inputGainDelay.clear();
    ceilingGain.setCurrentAndTargetValue(dbToGain(applied.ceilingDb));
    inputGain.setCurrentAndTargetValue(dbToGain(applied.inputDb));
    onRamp.setCurrentAndTargetValue(oneIf(applied.on));

    outputTruePeaks.reset();
    lateEstimates.delay.clear();
    lateEstimates.plainSamples = 0;
    lateEstimates.blockPeak = 0.0f;
    history.reset();
    minGain.reset();
    samplePeak.reset();
    truePeak.reset();
}

void LimiterEngine::process(juce::AudioBuffer<float>& buffer) noexcept {
    const Block block{buffer, channelCount};
    if (!prepared || block.isEmpty()) return;

    // Measured first, since the block is overwritten in place.
    inputMeter.update(buffer, block.numChannels);
    applySettings();

    LimiterFrame extremes;
    block.inChunks(Run::length, [&](const Block& run) { extremes.include(limitRun(run)); });
    minGain.offer(extremes.minGain);
    samplePeak.offer(extremes.outputPeak);
    measureTruePeak(block);
    outputMeter.update(buffer, block.numChannels);
}

void LimiterEngine::applySettings() noexcept {
    applied = sanitise(settings);
    release.setReleaseMs(applied.releaseMs, sampleRate);
    ceilingGain.setTargetValue(dbToGain(applied.ceilingDb));
    inputGain.setTargetValue(dbToGain(applied.inputDb));
    onRamp.setTargetValue(oneIf(applied.on));
}

LimiterFrame LimiterEngine::limitRun(const Block& block) noexcept {
    Run run;
    const int count = block.numSamples;
    // Off is not enough: while the fade still runs, the limited signal is part of the mix.
    const bool resting = !applied.on && restsAtZero(onRamp);
    for (int i = 0; i < count; ++i) {
        run.boosts[i] = inputGain.getNextValue();
        run.ceilings[i] = ceilingGain.getNextValue();
        run.fades[i] = onRamp.getNextValue();
    }
    for (int channel = 0; channel < block.numChannels; ++channel) {
        for (int i = 0; i < count; ++i) {
            // The screened sample is also what goes into the delay, so a NaN comes out as silence
            // and not just unseen by the detector.
            run.dry[channel][i] = screened(block.at(channel, i));
            run.boosted[channel][i] = run.boosts[i] * run.dry[channel][i];
        }
    }
    peaks.measure({run.boosted[0].data(), run.boosted[1].data()}, block.numChannels, run.peaks.data(),
                  run.estimates.data(), count);
    followLateEstimates(run, count);
    computeGains(run, count);
    return resting ? writeDelayedInput(run, block) : writeOutput(run, block);
}

void LimiterEngine::computeGains(Run& run, int count) noexcept {
    const bool allUnity = attack.wantedGains(run.peaks.data(), run.ceilings.data(), run.wantedGains.data(), count);
    // A run that wants no reduction may still hold the end of an earlier one in the attack, so
    // both must be at rest. The release is run all the same, as it may still be on its way back to
    // unity.
    if (allUnity && attack.restsAtUnity()) {
        attack.passUnity(count);
        release.nextAtUnity(run.gains.data(), count);
        return;
    }
    for (int i = 0; i < count; ++i) run.gains[i] = release.next(attack.smoothed(run.wantedGains[i]));
}

/// A stage at a time over the run: the delays, then each channel's output, then the display.
LimiterFrame LimiterEngine::writeOutput(const Run& run, const Block& block) noexcept {
    const int latency = latencySamples.load();
    const int count = block.numSamples;
    Run::Samples delayedBoosts, shownGains, outputPeaks{};
    delayRun(inputGainDelay, run.boosts.data(), delayedBoosts.data(), count, latency);
    // While inactive the output is plain dry signal, so the display gets a gain of 1 whatever the
    // detector asks for.
    for (int i = 0; i < count; ++i) shownGains[i] = applied.on || run.fades[i] > 0.0f ? run.gains[i] : 1.0f;

    for (int channel = 0; channel < block.numChannels; ++channel) {
        float* const output = &block.at(channel, 0);
        // The output holds the delayed dry signal first and is then worked over in place.
        delayRun(dryDelays[channel], run.dry[channel].data(), output, count, latency);
        for (int i = 0; i < count; ++i) {
            const float on = run.fades[i], dry = output[i];
            const bool active = applied.on || on > 0.0f;
            // The boost is as late as the sample, so each sample is raised by the gain the
            // detector saw it with. Dry 0.8 with a boost of 2 is 1.6, and a gain of 0.5 brings it
            // back to 0.8.
            output[i] = active ? clippedMix(dry, delayedBoosts[i] * dry * run.gains[i], on, run.ceilings[i]) : dry;
            outputPeaks[i] = std::max(outputPeaks[i], std::abs(output[i]));
        }
    }
    history.addRun(run.peaks.data(), outputPeaks.data(), shownGains.data(), count);
    LimiterFrame extremes;
    extremes.include({largestOf(run.peaks.data(), count), largestOf(outputPeaks.data(), count),
                      smallestOf(run.gains.data(), count)});
    return extremes;
}

/// Switched off, the output is the input as late as the detector, and nothing of the gain reaches it: as
/// `writeOutput` while inactive throughout, a channel and then a display value at a time.
LimiterFrame LimiterEngine::writeDelayedInput(const Run& run, const Block& block) noexcept {
    const int latency = latencySamples.load();
    const int count = block.numSamples;
    // Nothing reads the boosts here, but the delay must stay in step with the dry lines for when
    // the limiter comes on.
    for (int i = 0; i < count; ++i) inputGainDelay.push(run.boosts[i]);

    Run::Samples outputPeaks{};
    for (int channel = 0; channel < block.numChannels; ++channel) {
        float* const output = &block.at(channel, 0);
        delayRun(dryDelays[channel], run.dry[channel].data(), output, count, latency);
        for (int i = 0; i < count; ++i) outputPeaks[i] = std::max(outputPeaks[i], std::abs(output[i]));
    }
    history.addRun(run.peaks.data(), outputPeaks.data(), nullptr, count);
    LimiterFrame extremes;
    extremes.include({largestOf(run.peaks.data(), count), largestOf(outputPeaks.data(), count),
                      smallestOf(run.gains.data(), count)});
    return extremes;
}

/// An output sample is plain where the limiter does nothing and the input gain is unity: it is then the input as the
/// detector saw it, a latency before.
void LimiterEngine::followLateEstimates(const Run& run, int count) noexcept {
    Run::Samples late;
    // The estimates were made on the input; a latency later they describe the samples now going
    // out.
    delayRun(lateEstimates.delay, run.estimates.data(), late.data(), count, latencySamples.load());
    lateEstimates.blockPeak = std::max(lateEstimates.blockPeak, largestOf(late.data(), count));

    // Counts the plain samples at the end of the run: if the last one that is not plain is at
    // index 9 of 32, the count is 22. Only a run that is plain throughout adds to the earlier
    // count.
    int plainAtEnd = 0;
    for (int i = 0; i < count; ++i) {
        const bool plain = !applied.on && run.fades[i] <= 0.0f && run.boosts[i] == 1.0f;
        plainAtEnd = plain ? plainAtEnd + 1 : 0;
    }
    // The cap keeps the sum from overflowing an int in a long session; at 48 kHz it is reached
    // after about six hours.
    constexpr int longEnough = 1 << 30;
    lateEstimates.plainSamples =
        plainAtEnd == count ? std::min(lateEstimates.plainSamples + count, longEnough) : plainAtEnd;
}

void LimiterEngine::measureTruePeak(const Block& block) noexcept {
    const bool isOpen = editorOpen.load();
    const bool wasOpen = std::exchange(editorWasOpen, isOpen);
    // Taken even with the editor closed, so that a peak from then does not show up when it opens.
    const float latePeak = std::exchange(lateEstimates.blockPeak, 0.0f);
    if (!isOpen) return;
    // What the meter remembers dates from before the editor was closed and does not join up with
    // this block.
    if (!wasOpen) outputTruePeaks.reset();

    // Each estimate looks back at the samples before it, and those of the block's first must have been plain too.
    const int plainSamplesNeeded = block.numSamples + latencySamples.load() + TruePeakMeter::pastLength;
    // The late estimates then hold for the whole block and spare a second measurement. The meter
    // is still given the samples, so that it has their past when it must measure again.
    if (wasOpen && lateEstimates.plainSamples >= plainSamplesNeeded) {
        block.inChunks(TruePeakMeter::maxRun, [&](const Block& run) {
            for (int channel = 0; channel < run.numChannels; ++channel)
                outputTruePeaks.remember(&run.at(channel, 0), run.numSamples, channel);
        });
        return truePeak.offer(latePeak);
    }

    float peak = 0.0f;
    block.inChunks(TruePeakMeter::maxRun, [&](const Block& run) {
        std::array<float, TruePeakMeter::maxRun> runPeaks{};
        // Every channel raises the same array, so each entry ends as the largest over the
        // channels.
        for (int channel = 0; channel < run.numChannels; ++channel)
            outputTruePeaks.raise(&run.at(channel, 0), runPeaks.data(), run.numSamples, channel,
                                  TruePeakMeter::Samples::ignored);
        peak = std::max(peak, largestOf(runPeaks.data(), run.numSamples));
    });
    truePeak.offer(peak);
}

} // namespace tarnovela::dsp
