/*
 * Turns each block into pitch-corrected sound. `process` reads the settings once per block and
 * cuts the block at its MIDI events. Each sample then goes into the input rings, is analysed when
 * a hop is complete, shifted by the current mode's shifter and blended with the input delayed by
 * the same latency. Once the stage is off and faded out it only delays, but the rings keep filling
 * so that it can wake without a gap. `prepare` has to run first; until then `process` leaves the
 * buffer untouched.
 */
#include "DSP/Tune/TuneEngine.h"

#include "DSP/Tune/TuneScales.h"

namespace tarnovela::dsp {
namespace {

constexpr double onRampSeconds = 0.02;
constexpr double mixRampSeconds = 0.03;
constexpr double formantGlideSeconds = 0.05;
constexpr double modeFadeSeconds = 0.005;
constexpr int idleRunSamples = 512;

/// How far behind its nominal position a shifter may read.
int shifterReachSamples(const AnalysisGeometry& geometry) noexcept { return (geometry.maxLag + 1024) * 4; }

} // namespace

int TuneEngine::latencyFor(int mode, double sampleRate) noexcept {
    const double rate = usableSampleRate(sampleRate);
    return mode == TuneSettings::liveMode ? SpliceShifter::latencyFor(rate)
                                          : GrainShifter::latencyFor({.sampleRate = rate});
}

void TuneEngine::prepare(double rate, int /*maxBlockSize*/, int channels) {
    sampleRate = usableSampleRate(rate);
    numChannels = usableChannelCount(channels);

    tracker.prepare(sampleRate);
    const AnalysisGeometry& geometry = tracker.geometry();
    grain.prepare(geometry);
    splice.prepare(sampleRate);
    decimatedBlock.assign(tracker.decimatedLength(), 0.0f);
    fullRateBlock.assign(geometry.windowLength, 0.0f);
    // One ring length has to serve every reader, so the analysis span, the shifters' reach and the
    // studio latency are added up.
    input.prepare(sampleRate,
                  tracker.samplesNeeded() + shifterReachSamples(geometry) + GrainShifter::latencyFor(geometry),
                  geometry.decimation);

    onRamp.setDuration(onRampSeconds, sampleRate);
    mixRamp.setDuration(mixRampSeconds, sampleRate);
    formantRatio.coefficient = onePoleCoefficient(formantGlideSeconds, sampleRate);
    // At least 1, because `nextGain` divides by it. The dip counts as stopped only while its
    // counter exceeds this length, so the `reset` below has to come after.
    modeDip.length = std::max(1, roundToInt(modeFadeSeconds * sampleRate));
    inputMeter.prepare(sampleRate);
    outputMeter.prepare(sampleRate);

    pendingMode = settings.mode;
    enterPendingMode();
    prepared = true;
    reset();
}

void TuneEngine::reset() noexcept {
    input.reset();
    resetShifters();

    // The targets are read first so that the ramps and the formant ratio start at their settings
    // instead of gliding there.
    readControls();
    onRamp.jumpTo(onRamp.target);
    mixRamp.jumpTo(mixRamp.target);
    formantRatio.value = formantTarget;
    // This may cut off a dip before its mode was entered. The setting then still differs from
    // `currentMode`, so the next block takes the change up again.
    modeDip.stop();
    idle = !settings.on;
    active.store(settings.on);

    notes.reset();
    publishHeldNotes();
}

void TuneEngine::process(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer* midi, MidiWindow window) noexcept {
    const Block block{buffer, numChannels};
    if (!prepared || block.isEmpty()) return;

    inputMeter.update(buffer, block.numChannels);
    readControls();
    // Before `trackerSettings`, which asks `isLive`: an idle stage changes mode right here.
    followModeSetting();
    tracker.settings = trackerSettings();

    int done = 0;
    if (midi != nullptr) {
        for (const auto event : *midi) {
            const int offset = event.samplePosition - window.firstSample;
            // An earlier piece has taken it, or a later one will.
            if ((window.firstSample > 0 && offset < 0) || (!window.endsTheBlock && offset >= block.numSamples))
                continue;
            // The lower bound keeps the ranges from running backwards when an event lies before
            // one already handled. Events beyond the last sample take effect at the block's end.
            const int position = std::clamp(offset, done, block.numSamples);
            // The samples before the event still sound with the old notes. Events at 10 and 40 in
            // a block of 64 give the ranges 0 to 10, 10 to 40 and, after the loop, 40 to 64.
            processRange(block, std::exchange(done, position), position);
            handleMidi(event.data, event.numBytes);
        }
    }
    processRange(block, done, block.numSamples);

    outputMeter.update(buffer, block.numChannels);
    active.store(!idle);
}

void TuneEngine::handleMidi(const std::uint8_t* data, int size) noexcept {
    if (notes.apply(data, size)) publishHeldNotes();
}

void TuneEngine::resetShifters() noexcept {
    tracker.reset();
    grain.reset();
    splice.reset();
}

void TuneEngine::publishHeldNotes() noexcept {
    tracker.held = notes.held();
    heldForEditor.store(tracker.held);
}

void TuneEngine::readControls() noexcept {
    onRamp.target = oneIf(settings.on);
    mixRamp.target = std::clamp(settings.mix, 0.0f, 1.0f);
    formantTarget = shiftRatio(settings.formantSemitones);
}

void TuneEngine::followModeSetting() noexcept {
    // A change made during a dip waits: once the dip has ended, the next block compares the
    // setting again.
    if (settings.mode == currentMode.load() || modeDip.isRunning()) return;

    pendingMode = settings.mode;
    if (idle)
        enterPendingMode();
    else
        modeDip.start();
}

void TuneEngine::enterPendingMode() noexcept {
    currentMode.store(pendingMode);
    latency.store(latencyFor(pendingMode, sampleRate));
    // Only the shifter about to be heard starts afresh; the tracker keeps its history across the
    // change.
    if (isLive())
        splice.reset();
    else
        grain.reset();
}

PitchTrackerSettings TuneEngine::trackerSettings() const noexcept {
    return {.allowedMask = TuneScales::allowedMask(settings.key, settings.scale, settings.customMask),
            .bypassMask = static_cast<PitchClassMask>(settings.bypassMask & allPitchClasses),
            .midiNotes = settings.midiMode == TuneSettings::midiNotes,
            .midiPlayedOctave = settings.midiPlayedOctave,
            .amount = settings.amount,
            .retuneMs = settings.retuneMs,
            .humanize = settings.humanize,
            .flexCents = settings.flexCents,
            .tracking = settings.tracking,
            .voice = settings.voice,
            .referenceHz = settings.referenceHz,
            .live = isLive()};
}

void TuneEngine::processRange(const Block& block, int start, int end) noexcept {
    // Switched on but still idle takes the loop below, whose first sample wakes the stage. A stage
    // that comes to rest within a range stays in the loop until the range ends.
    if (idle && !settings.on) {
        passDelayed(block, start, end);
        return;
    }
    for (int i = start; i < end; ++i) {
        Frame frame = block.frame(i);
        processSample(std::span{frame}.first(block.numChannels));
        for (int channel = 0; channel < block.numChannels; ++channel) block.at(channel, i) = frame[channel];
    }
}

/// While the stage rests it only delays: the input goes into the rings a run at a time, and the delayed samples come
/// back out as copies. A run is short enough that the rings still hold its delayed samples after it is taken in.
void TuneEngine::passDelayed(const Block& block, int start, int end) noexcept {
    for (int runStart = start; runStart < end; runStart += idleRunSamples) {
        const int runLength = std::min(idleRunSamples, end - runStart);
        // Taken before `push` moves the counter on: with 1000 samples taken in and a latency of
        // 300, the run starts at sample 700.
        const std::int64_t firstDelayed = input.sampleCounter - latency.load();
        // The copies overwrite the same buffer, so the input has to be stored first. With a
        // latency shorter than the run, the run's tail is also read from samples stored here.
        input.push(block, runStart, runStart + runLength);
        for (int channel = 0; channel < block.numChannels; ++channel)
            input.copyDelayed(channel, firstDelayed,
                              std::span{&block.at(channel, runStart), static_cast<std::size_t>(runLength)});
    }
}

void TuneEngine::processSample(ChannelSamples samples) noexcept {
    input.push(samples);
    if (idle && settings.on) wake();
    if (idle) {
        for (int channel = 0; float& sample : samples) sample = input.delayed(channel++, latency.load());
        return;
    }

    analyseIfDue();
    shift(samples);
    blendWithDry(samples);
    // A running dip keeps the stage awake, since only `blendWithDry` advances it and enters the
    // pending mode.
    idle = onRamp.restsAtZero() && !modeDip.isRunning();
}

void TuneEngine::wake() noexcept {
    idle = false;
    // Nothing was analysed during the rest, so the old pitch history no longer fits. The input
    // rings stay, as they were filled all along.
    resetShifters();
}

void TuneEngine::analyseIfDue() noexcept {
    const AnalysisGeometry& geometry = tracker.geometry();
    // The second test waits until both blocks can be filled with samples taken since the reset.
    // With a hop of 256 and 4000 samples needed, the first analysis comes at 4096.
    if (input.sampleCounter % geometry.hop != 0 || input.sampleCounter < tracker.samplesNeeded()) return;

    input.copyLatestMeans(decimatedBlock);
    input.copyLatest(fullRateBlock);
    tracker.analyse(decimatedBlock.data(), fullRateBlock.data(), input.sampleCounter);
}

void TuneEngine::shift(ChannelSamples wet) noexcept {
    if (isLive())
        splice.process(input, tracker, wet);
    else
        grain.process(input, tracker, formantRatio.next(formantTarget), wet);
}

void TuneEngine::blendWithDry(ChannelSamples samples) noexcept {
    const auto wetShare = static_cast<float>(onRamp.next() * mixRamp.next());
    // Has to precede `nextGain`, which leaves the bottom. This sample was shifted in the old mode
    // and is delayed by the new latency, but its gain is 0, so the break is silent.
    if (modeDip.isAtBottom()) enterPendingMode();
    const float gain = modeDip.nextGain();

    for (int channel = 0; float& sample : samples) {
        const float dry = input.delayed(channel++, latency.load());
        sample = crossfade(dry, sample, wetShare) * gain;
    }
}

// With a length of 4 the counter starts at -4 and the gains run 1, 0.75, 0.5, 0, 0.25, 0.5, 0.75,
// 1. The bottom jumps from -1 to 1, and at 5 the dip is over.
float TuneEngine::ModeDip::nextGain() noexcept {
    if (!isRunning()) return 1.0f;
    if (isAtBottom()) {
        counter = 1;
        return 0.0f;
    }
    return static_cast<float>(std::abs(counter++)) / static_cast<float>(length);
}

} // namespace tarnovela::dsp
