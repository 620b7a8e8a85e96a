#include "PluginProcessor.h"

using namespace tarnovela;
using namespace tarnovela::dsp;

namespace {

/// Work buffers are sized for at least this much, whatever the host announces.
constexpr int smallestBlockCapacity = 512;

/// The rings hold the longest latency and this many blocks besides.
constexpr int ringBlocks = 4;

/// 120 dB above full scale. What is louder is a fault further up the track, and would ring in the reverbs for minutes.
constexpr float loudestSaneSample = 1e6f;

/// For the filters and look-aheads of the stages that report no tail of their own.
constexpr double tailMarginSeconds = 0.05;

bool isActive(const GateEngine& gate) noexcept { return gate.isActive; }
bool isActive(const TuneEngine& tune) noexcept { return !tune.idle; }
bool isActive(const FormantDsp& formant) noexcept { return formant.isSwitchedOn(); }
bool isActive(const DeEssDsp& deEsser) noexcept { return deEsser.isActive; }
bool isActive(const DriveEngine& drive) noexcept { return !drive.idle; }
bool isActive(const LimiterEngine& limiter) noexcept { return limiter.isActive(); }

int latencyIfOn(const ModuleSwitch& moduleSwitch, const Published<int>& latencySamples) noexcept {
    return moduleSwitch.isOn() ? latencySamples.load() : 0;
}

using Heard = ModuleSwitch::Heard;

/// Runs a stage that meters its input and its output. The chain knows the level of its block for as long as the block
/// holds the samples that a meter read last, and the input meter takes that reading rather than measure them again.
template <typename Engine, typename Process>
void runMetered(Engine& engine, LevelMeter::Reading& level, Process&& process) noexcept {
    engine.inputMeter.lend(level);
    const Heard heard = process();
    engine.inputMeter.lend({}); // A stage that measured nothing has not taken it.
    level = heard == Heard::input    ? engine.inputMeter.lastReading
            : heard == Heard::output ? engine.outputMeter.lastReading
                                     : LevelMeter::Reading{};
}

template <typename Engine> void processPiece(Engine& engine, juce::AudioBuffer<float>& samples, int, bool) noexcept {
    engine.process(samples);
}

void processPiece(TuneEngine& tune, juce::AudioBuffer<float>& samples, int firstSample, bool endsTheBlock,
                  const juce::MidiBuffer& midi) noexcept {
    tune.process(samples, &midi, {firstSample, endsTheBlock});
}

template <typename Engine, typename... Extra>
Heard runSwitchedPiece(Engine& engine, ModuleSwitch& moduleSwitch, juce::AudioBuffer<float>& samples, int firstSample,
                       bool endsTheBlock, const Extra&... extra) noexcept {
    if (moduleSwitch.canWorkAside(samples)) {
        juce::AudioBuffer<float> copy = moduleSwitch.copyAside(samples);
        processPiece(engine, copy, firstSample, endsTheBlock, extra...);
        return moduleSwitch.applyAside(samples, isActive(engine));
    }
    moduleSwitch.captureDry(samples);
    processPiece(engine, samples, firstSample, endsTheBlock, extra...);
    return moduleSwitch.apply(samples, isActive(engine));
}

/// A host may play a block longer than it announced, and longer than the switch can keep the input of. Let through
/// as it came out of the stage, it would be heard delayed while the stage is off, so the stage then works through it in
/// pieces that the switch can keep.
template <typename Engine, typename... Extra>
void runSwitched(Engine& engine, ModuleSwitch& moduleSwitch, juce::AudioBuffer<float>& buffer,
                 LevelMeter::Reading& level, const Extra&... extra) noexcept {
    const int numSamples = buffer.getNumSamples(), longest = moduleSwitch.longestBlock();
    if (numSamples <= longest) {
        runMetered(engine, level, [&] { return runSwitchedPiece(engine, moduleSwitch, buffer, 0, true, extra...); });
        return;
    }
    for (int start = 0; start < numSamples; start += longest) {
        const int length = std::min(longest, numSamples - start);
        juce::AudioBuffer<float> piece{buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length};
        runSwitchedPiece(engine, moduleSwitch, piece, start, start + length == numSamples, extra...);
    }
    level = {}; // The meters measured the pieces, not the block.
}

void silenceInsaneSamples(juce::AudioBuffer<float>& buffer) noexcept {
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (float& x : std::span{buffer.getWritePointer(channel), static_cast<std::size_t>(buffer.getNumSamples())})
            x = std::abs(x) <= loudestSaneSample ? x : 0.0f;
}

/// The target is reached at the first sample of the next block. True unless the gain stays at unity.
bool applyGainRamp(juce::AudioBuffer<float>& buffer, float& lastGain, float targetGain) noexcept {
    const float startGain = std::exchange(lastGain, targetGain);
    buffer.applyGainRamp(0, buffer.getNumSamples(), startGain, targetGain);
    return startGain != 1.0f || targetGain != 1.0f;
}

/// Read from the raw bytes, because making a message of a long system-exclusive event would allocate.
bool isNoteOn(const juce::MidiMessageMetadata& event) noexcept {
    constexpr int typeMask = 0xF0, noteOn = 0x90;
    return event.numBytes >= 3 && (event.data[0] & typeMask) == noteOn && event.data[2] != 0;
}

} // namespace

void TarnovelaAudioProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) {
    preparedSampleRate = usableSampleRate(sampleRate);
    blockDose = doseFactor(paramValue(globalParams, "g_dose"));
    configureStages();
    prepareStages(maximumExpectedSamplesPerBlock);
    totalLatency = computeTotalLatency();

    const int channels = std::max(1, getTotalNumOutputChannels());
    const int capacity =
        longestLatency() + ringBlocks * std::max(maximumExpectedSamplesPerBlock, smallestBlockCapacity);
    bypassDelay.prepare(channels, capacity);
    dryMix.prepare(channels, capacity, paramPercent(globalParams, "g_mix"), totalLatency);
    lastInputGain = lastOutputGain = 1.0f;
    inputMeter.prepare(preparedSampleRate);
    outputMeter.prepare(preparedSampleRate);

    setLatencySamples(totalLatency);
}

void TarnovelaAudioProcessor::prepareStages(int maxBlockSize) {
    const double rate = preparedSampleRate;
    const int channels = getTotalNumOutputChannels();
    const int blockCapacity = std::max(maxBlockSize, smallestBlockCapacity);

    gateEngine.prepare(rate, maxBlockSize, channels);
    tuneEngine->prepare(rate, maxBlockSize, channels);
    formantDsp.prepare(rate, blockCapacity, channels);
    vocalEq.prepare(rate, blockCapacity, channels);
    compEngine.setSampleRate(rate);
    deEssDsp.prepare(rate);
    driveEngine.prepare(rate, blockCapacity, channels);
    doubleDsp.prepare(rate, maxBlockSize, channels);
    modEngine.prepare(rate, maxBlockSize, channels);
    spaceEngine.prepare(rate, maxBlockSize);
    sidechainPump.prepare(rate);
    limiterEngine.prepare(rate, maxBlockSize, channels);

    moduleSwitches.gate.prepare(rate, maxBlockSize, channels, isActive(gateEngine));
    moduleSwitches.tune.prepare(rate, maxBlockSize, channels, isActive(*tuneEngine));
    moduleSwitches.formant.prepare(rate, maxBlockSize, channels, isActive(formantDsp));
    moduleSwitches.deEss.prepare(rate, maxBlockSize, channels, isActive(deEssDsp));
    moduleSwitches.drive.prepare(rate, maxBlockSize, channels, isActive(driveEngine));
    moduleSwitches.limiter.prepare(rate, maxBlockSize, channels, isActive(limiterEngine));
}

void TarnovelaAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) {
    if (!isPrepared()) return processBlockBypassed(buffer, midi);

    const juce::ScopedNoDenormals noDenormals;
    clearUnfedOutputs(buffer);
    LevelMeter::Reading level;
    if (paramValue(globalParams, "g_power") < 0.5f)
        processPoweredOff(buffer, midi);
    else
        level = processPoweredOn(buffer, midi);

    outputMeter.lend(level);
    outputMeter.update(buffer, getTotalNumOutputChannels());
    outputScope.push(buffer, getTotalNumOutputChannels());
}

void TarnovelaAudioProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) {
    const juce::ScopedNoDenormals noDenormals;
    // A note released during the bypass must not still be held after it.
    for (const juce::MidiMessageMetadata event : midi) tuneEngine->handleMidi(event.data, event.numBytes);

    clearUnfedOutputs(buffer);
    if (isPrepared()) bypassDelay.delay(buffer, std::min(totalLatency.load(), bypassDelay.capacity() - 1));
}

void TarnovelaAudioProcessor::clearUnfedOutputs(juce::AudioBuffer<float>& buffer) const noexcept {
    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear(channel, 0, buffer.getNumSamples());
}

void TarnovelaAudioProcessor::processPoweredOff(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) {
    inputMeter.update(buffer, getTotalNumOutputChannels());
    processBlockBypassed(buffer, midi);
    lastInputGain = lastOutputGain = 1.0f;
}

LevelMeter::Reading TarnovelaAudioProcessor::processPoweredOn(juce::AudioBuffer<float>& buffer,
                                                              const juce::MidiBuffer& midi) {
    // A bypass can begin at any block, and needs the input of the moments before it.
    bypassDelay.write(buffer);

    silenceInsaneSamples(buffer);
    applyGainRamp(buffer, lastInputGain, juce::Decibels::decibelsToGain(paramValue(globalParams, "g_in")));
    inputMeter.update(buffer, getTotalNumOutputChannels());
    dryMix.captureDry(buffer);

    const float targetDose = doseFactor(paramValue(globalParams, "g_dose"));
    blockDose = glideDose(blockDose, targetDose, buffer.getNumSamples(), preparedSampleRate);
    configureStages();
    const LevelMeter::Reading level = runStages(buffer, midi, inputMeter.lastReading);
    publishLatency();

    const bool blended =
        dryMix.apply(buffer, std::clamp(paramPercent(globalParams, "g_mix"), 0.0f, 1.0f), totalLatency);
    const bool gained =
        applyGainRamp(buffer, lastOutputGain, juce::Decibels::decibelsToGain(paramValue(globalParams, "g_out")));
    return blended || gained ? LevelMeter::Reading{} : level;
}

void TarnovelaAudioProcessor::configureStages() noexcept {
    gateEngine.settings = dosed(readGateSettings(gateParams), blockDose);
    tuneEngine->settings = dosed(readTuneSettings(tuneParams), blockDose);
    formantDsp.requested = dosed(readFormantSettings(formantParams), blockDose);
    vocalEq.setSettings(applyDoseToEq(readEqSettings()));
    compEngine.setSettings(applyDoseToComp(readCompSettings(compParams)));
    deEssDsp.settings = dosed(readDeEssSettings(deEssParams), blockDose);
    driveEngine.settings = dosed(readDriveSettings(driveParams), blockDose);
    doubleDsp.settings = dosed(readDoubleSettings(doubleParams), blockDose);
    modEngine.setSettings(dosed(readModSettings(modParams), blockDose));
    spaceEngine.settings = applyDoseToSpace(readSpaceSettings(spaceParams));
    sidechainPump.settings = dosed(readSidechainPumpSettings(gateParams), blockDose);
    limiterEngine.settings = dosed(readLimiterSettings(limiterParams), blockDose);
}

LevelMeter::Reading TarnovelaAudioProcessor::runStages(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                                                       LevelMeter::Reading level) noexcept {
    for (const juce::MidiMessageMetadata event : midi)
        if (isNoteOn(event)) sidechainPump.pushTrigger(event.samplePosition);

    runSwitched(gateEngine, moduleSwitches.gate, buffer, level);
    runSwitched(*tuneEngine, moduleSwitches.tune, buffer, level, midi);
    runSwitched(formantDsp, moduleSwitches.formant, buffer, level);
    vocalEq.process(buffer);
    level = {}; // Unmetered stages change the block unseen.
    runMetered(compEngine, level, [&] {
        compEngine.process(buffer);
        return Heard::output;
    });
    runSwitched(deEssDsp, moduleSwitches.deEss, buffer, level);
    runSwitched(driveEngine, moduleSwitches.drive, buffer, level);
    runMetered(doubleDsp, level, [&] {
        doubleDsp.process(buffer);
        return Heard::output;
    });
    runMetered(modEngine, level, [&] {
        modEngine.process(buffer, getPlayHead());
        return Heard::output;
    });
    spaceEngine.process(buffer, getPlayHead());
    sidechainPump.process(buffer, getPlayHead(), latencyBeforePump());
    level = {};
    runSwitched(limiterEngine, moduleSwitches.limiter, buffer, level);
    return level;
}

EqSettings TarnovelaAudioProcessor::readEqSettings() const noexcept {
    const auto value = [this](EqParamRefs::Index index) { return paramValue(eqParams, index); };
    return {.on = paramBool(eqParams, "eq_on"),
            .lowCutHz = value("eq_lowcut"),
            .lowCutResonanceDb = value("eq_lowcut_res"),
            .low = {.gainDb = value("eq_low_gain"), .freqHz = value("eq_low_freq"), .q = value("eq_low_q")},
            .mid = {.gainDb = value("eq_mid_gain"), .freqHz = value("eq_mid_freq"), .q = value("eq_mid_q")},
            .high = {.gainDb = value("eq_high_gain"), .freqHz = value("eq_high_freq"), .q = value("eq_high_q")},
            .air = {.gainDb = value("eq_air_gain"), .freqHz = value("eq_air_freq"), .q = value("eq_air_q")}};
}

int TarnovelaAudioProcessor::latencyBeforePump() const noexcept {
    return latencyIfOn(moduleSwitches.gate, gateEngine.latencySamples) +
           latencyIfOn(moduleSwitches.tune, tuneEngine->latency) +
           latencyIfOn(moduleSwitches.formant, formantDsp.latency) +
           latencyIfOn(moduleSwitches.deEss, deEssDsp.latencySamples) +
           latencyIfOn(moduleSwitches.drive, driveEngine.latencySamples);
}

int TarnovelaAudioProcessor::computeTotalLatency() const noexcept {
    return latencyBeforePump() + latencyIfOn(moduleSwitches.limiter, limiterEngine.latencySamples);
}

/// A switched stage starts out on, after a prepare, exactly when its settings switch it on.
int TarnovelaAudioProcessor::latencyOnPreparing(double sampleRate) const noexcept {
    const double rate = usableSampleRate(sampleRate);
    const float dose = doseFactor(paramValue(globalParams, "g_dose"));
    const auto ifOn = [](bool on, int latency) { return on ? latency : 0; };

    const GateSettings gate = GateEngine::sanitise(dosed(readGateSettings(gateParams), dose));
    const TuneSettings tune = dosed(readTuneSettings(tuneParams), dose);
    return ifOn(gate.on, GateEngine::lookaheadSamples(gate.lookaheadMs, rate)) +
           ifOn(tune.on, TuneEngine::latencyFor(tune.mode, rate)) +
           ifOn(dosed(readFormantSettings(formantParams), dose).on, FormantDsp::frameSizeFor(rate)) +
           ifOn(dosed(readDeEssSettings(deEssParams), dose).on, DeEssDsp::latencyFor(rate)) +
           ifOn(dosed(readDriveSettings(driveParams), dose).on, driveEngine.latencySamples.load()) +
           ifOn(dosed(readLimiterSettings(limiterParams), dose).on, LimiterEngine::latencyFor(rate));
}

void TarnovelaAudioProcessor::reportLatencyForSetup() {
    // A report still on its way from the last blocks would tell the old rate's latency after this one.
    cancelPendingUpdate();
    setLatencySamples(latencyOnPreparing(getSampleRate()));
}

int TarnovelaAudioProcessor::longestLatency() const noexcept {
    const double rate = preparedSampleRate;
    // One sample more than the stages can add up to, since a ring delays by less than its length.
    return GateEngine::lookaheadSamples(GateEngine::longestLookaheadMs, rate) +
           TuneEngine::latencyFor(TuneSettings::studioMode, rate) + FormantDsp::frameSizeFor(rate) +
           DeEssDsp::latencyFor(rate) + driveEngine.latencySamples.load() + LimiterEngine::latencyFor(rate) + 1;
}

void TarnovelaAudioProcessor::publishLatency() noexcept {
    const int latency = computeTotalLatency();
    if (totalLatency.exchange(latency) != latency) triggerAsyncUpdate();
}

void TarnovelaAudioProcessor::handleAsyncUpdate() { setLatencySamples(totalLatency); }

double TarnovelaAudioProcessor::getTailLengthSeconds() const {
    return ModEngine::tailSeconds(readModSettings(modParams), usableSampleRate(getSampleRate())) + tailMarginSeconds +
           SpaceEngine::tailSeconds(readSpaceSettings(spaceParams), spaceEngine.bpm.load());
}
