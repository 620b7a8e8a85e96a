/*
 * Packs the state of the processor's stages into named events and hands them to the sink. Most go
 * through sendStage, which puts a stage's input and output meters in front of its own members; the
 * info event goes to the sink directly. Drive, De-Ess and Formant first run their scopes on the
 * newest samples and then send what those measured. Pitch frames and limiter history are sent as
 * increments, so each event carries what has arrived since the one before.
 */
#include "Editor/PageEvents.h"

#include "Editor/DisplayLevels.h"
#include "Editor/PageValues.h"

namespace tarnovela {
namespace {

using List = juce::Array<juce::var>;

constexpr float envelopeStepDb = 0.1f;
constexpr float formantStepHz = 1.0f;
constexpr double msPerSecond = 1000.0;

/// The newest stretch of the plug-in's output.
class OutputFrames {
public:
    // Copies the samples once, so that the width and the waveform of one event describe the same
    // stretch.
    explicit OutputFrames(const dsp::OutputScope& scope) { scope.readLatest(left.data(), right.data(), count); }

    /// 0 for mono, and 1 once the side is as strong as the middle.
    double width() const {
        // Compares the energies of half the sum and half the difference. A signal on the left
        // alone has equal middle and side and gives 1; opposite channels would give far more and
        // are capped at 1.
        double midEnergy = 0.0;
        double sideEnergy = 0.0;
        for (int i = 0; i < count; ++i) {
            const double l = left[i], r = right[i];
            midEnergy += juce::square((l + r) * 0.5);
            sideEnergy += juce::square((l - r) * 0.5);
        }
        constexpr double silentEnergy = 1e-12; // so that silence reads as mono
        return std::round(std::min(1.0, std::sqrt(sideEnergy / (midEnergy + silentEnergy))) * 100.0) / 100.0;
    }

    /// Left and right in turn.
    List thinnedSamples() const {
        // Keeps one frame in 8 without filtering: 1024 frames become 128 pairs, or 256 numbers.
        List samples;
        for (int i = 0; i < count; i += stride)
            for (const double sample : {left[i], right[i]}) samples.add(std::round(sample * 1000.0) / 1000.0);
        return samples;
    }

private:
    static constexpr int count = 1024;
    static constexpr int stride = 8;
    std::array<float, count> left{}, right{};
};

List heldNotesToVar(const dsp::HeldNotes& held) {
    List notes;
    // Walks the notes upwards, so the list is in ascending order and empty when nothing is held.
    for (int note = 0; note < dsp::midiNoteCount; ++note)
        if (held.contains(note)) notes.add(note);
    return notes;
}

juce::var barsToVar(const dsp::SidechainPump::Bars& bars) {
    std::array<float, dsp::SidechainPump::barCount> levelsDb{};
    std::ranges::transform(bars, levelsDb.begin(), [](const auto& bar) { return toDb(bar.load()); });
    return roundedArrayToVar(levelsDb, levelStepDb);
}

juce::var pumpToVar(const dsp::SidechainPump& pump) {
    return makeObject({{"ph", round3(pump.displayPhase.load())},
                       {"g", round3(pump.displayGain.load())},
                       {"bpm", pump.displayBpm.load()},
                       {"act", flagToInt(pump.blockActive.load())},
                       {"tr", pump.triggerCount.load()},
                       {"li", flagToInt(pump.listenEnabled.load())},
                       {"bi", barsToVar(pump.barsIn)},
                       {"bo", barsToVar(pump.barsOut)}});
}

} // namespace

// Pitch frames queued before this object existed are popped and dropped, so the first tune event
// starts with newer ones.
PageEvents::PageEvents(TarnovelaAudioProcessor& source, Sink eventSink)
    : processor{source}, sink{std::move(eventSink)} {
    while (popTuneFrames() > 0) {
    }
}

// Counts as one tick for the scopes. The De-Ess bands fall by a fixed number of decibels per call
// and the Formant envelopes glide by a fixed share, so the rate of these calls sets how fast both
// move.
void PageEvents::sendAll() {
    sendMeters();
    sendComp();
    sendDrive();
    sendMod();
    sendDouble();
    sendTune();
    sendDeEss();
    sendFormant();
    sendGate();
    sendLimiter();
    sendInfo();
}

// Works for anything that has an `inputMeter` and an `outputMeter`, which is how sendMeters can
// pass the processor itself.
template <typename Engine> void PageEvents::sendStage(const char* name, Engine& engine, JsonMembers members) {
    juce::var payload = makeObject({{"i", meterToVar(engine.inputMeter)}, {"o", meterToVar(engine.outputMeter)}});
    addMembers(payload, members);
    sink(name, payload);
}

void PageEvents::sendMeters() {
    if (processor.getSampleRate() <= 0.0) return;
    const OutputFrames frames{processor.outputScope};
    // The two reductions are those of the tick before: taking them here would take them from their own events.
    sendStage("tarnovelaMeters", processor,
              {{"g", round1(compGrDb + limiterGrDb)}, {"w", frames.width()}, {"s", frames.thinnedSamples()}});
}

void PageEvents::sendComp() {
    auto& comp = processor.compEngine;
    // Taken once and kept, because the next sendMeters adds it to the limiter's reduction.
    compGrDb = comp.publishedGrDb.take();
    sendStage("tarnovelaComp", comp,
              {{"g", round1(compGrDb)}, {"l", round1(std::max(floorDb, comp.publishedLevelDb.load()))}});
}

void PageEvents::sendDrive() {
    const double sampleRate = processor.getSampleRate();
    if (sampleRate <= 0.0) return;
    auto& drive = processor.driveEngine;
    // The capture divides by the sample rate and fills the fields sent below, so it comes after
    // the check and before the event.
    driveScope.capture(drive.scope, sampleRate);
    sendStage("tarnovelaDrive", drive,
              {{"w", static_cast<double>(driveScope.windowSeconds)},
               {"p", flagToInt(driveScope.periodFound)},
               {"si", waveToVar(driveScope.inputWaveform)},
               {"so", waveToVar(driveScope.outputWaveform)},
               {"l", drive.latencySamples.load()}});
}

void PageEvents::sendMod() {
    auto& mod = processor.modEngine;
    sendStage("tarnovelaMod", mod, {{"ph", round3(mod.lfoPhase.load())}, {"on", flagToInt(mod.active.load())}});
}

void PageEvents::sendDouble() {
    auto& doubler = processor.doubleDsp;
    sendStage("tarnovelaDouble", doubler,
              {{"on", flagToInt(doubler.active.load())},
               {"a", roundedPairToVar(doubler.delayMs[0].load(), doubler.delayMs[1].load())},
               {"c", roundedPairToVar(doubler.detuneCents[0].load(), doubler.detuneCents[1].load())},
               {"corr", round3(doubler.correlation.load())}});
}

void PageEvents::sendTune() {
    const double sampleRate = processor.getSampleRate();
    if (sampleRate <= 0.0) return;
    auto& tune = *processor.tuneEngine;
    // The latency is held in samples and sent in milliseconds: 480 samples at 48 kHz become 10.
    sendStage("tarnovelaTune", tune,
              {{"on", flagToInt(tune.active.load())},
               {"mode", flagToInt(tune.currentMode.load() == dsp::TuneSettings::liveMode)},
               {"lat", round1(static_cast<float>(tune.latency.load() * msPerSecond / sampleRate))},
               {"f", takeTuneFrames()},
               {"m", heldNotesToVar(tune.heldForEditor.load())}});
}

void PageEvents::sendDeEss() {
    const double sampleRate = processor.getSampleRate();
    if (sampleRate <= 0.0) return;
    auto& deEss = processor.deEssDsp;
    // Has to run before the event is built, which reads the bands this updates.
    deEssScope.capture(deEss.scope, sampleRate);
    sendStage("tarnovelaDeEss", deEss,
              {{"g", round1(deEss.gainReductionDb.take())},
               {"r", round1(deEss.relativeLevelDb.take())},
               {"li", flagToInt(deEss.listenEnabled.load())},
               {"pre", bandsToVar(deEssScope.inputBands)},
               {"post", bandsToVar(deEssScope.outputBands)}});
}

void PageEvents::sendFormant() {
    const double sampleRate = processor.getSampleRate();
    if (sampleRate <= 0.0) return;
    auto& formant = processor.formantDsp;
    formantScope.analyse(formant.scope, sampleRate);
    sendStage("tarnovelaFormant", formant,
              {{"l", formant.latency.load()},
               {"on", flagToInt(formant.active.load())},
               {"f0", round1(formantScope.fundamentalHz)},
               {"harm", roundedArrayToVar(formantScope.harmonics, levelStepDb)},
               {"spec", roundedArrayToVar(formantScope.spectrum, levelStepDb)},
               {"ei", roundedArrayToVar(formantScope.inputEnvelope, envelopeStepDb)},
               {"eo", roundedArrayToVar(formantScope.outputEnvelope, envelopeStepDb)},
               {"fi", roundedArrayToVar(formantScope.formants, formantStepHz)}});
}

void PageEvents::sendGate() {
    if (processor.getSampleRate() <= 0.0) return;
    auto& gate = processor.gateEngine;
    sendStage("tarnovelaGate", gate,
              {{"g", round1(gate.minGainDb.take())},
               {"d", round1(gate.maxDetectorDb.take())},
               {"op", flagToInt(gate.gateOpen.load())},
               {"sc", pumpToVar(processor.sidechainPump)}});
}

void PageEvents::sendLimiter() {
    auto& limiter = processor.limiterEngine;
    // The limiter publishes a gain factor. It is turned into decibels here so that sendMeters can
    // add it to the compressor's figure.
    limiterGrDb = toDb(limiter.minGain.take());
    sendStage("tarnovelaLimiter", limiter,
              {{"g", round2(limiterGrDb)},
               {"sp", round1(toDb(limiter.samplePeak.take()))},
               {"tp", round2(toDb(limiter.truePeak.take()))},
               {"h", takeLimiterHistory()}});
}

void PageEvents::sendInfo() {
    const double sampleRate = processor.getSampleRate();
    const double bpm = processor.spaceEngine.bpm.load();
    // Sends nothing while both values are unchanged. The tempo is loaded once above, so the value
    // compared, remembered and sent is the same.
    if (sampleRate <= 0.0 || (sampleRate == lastInfoSampleRate && bpm == lastInfoBpm)) return;
    lastInfoSampleRate = sampleRate;
    lastInfoBpm = bpm;
    sink("tarnovelaInfo", makeObject({{"fs", sampleRate}, {"bpm", bpm}}));
}

// Overwrites `tuneFrames` from its start and returns how many entries are new, so a caller must
// finish with one batch before it pops the next.
int PageEvents::popTuneFrames() {
    return processor.tuneEngine->tracker.popFrames(tuneFrames.data(), static_cast<int>(tuneFrames.size()));
}

List PageEvents::takeTuneFrames() {
    List frames;
    // Pops until a batch comes back empty, as more frames may be waiting than `tuneFrames` holds.
    while (const int count = popTuneFrames())
        for (const dsp::PitchFrame& frame : std::span{tuneFrames}.first(count))
            frames.add(List{round3(frame.inputPitch), round3(frame.outputPitch), frame.targetNote,
                            flagToInt(frame.voiced), round2(frame.confidence)});
    return frames;
}

// Sends the limiter frames written since the last call and moves the read position up to them.
List PageEvents::takeLimiterHistory() {
    constexpr int framesOnDisplay = 120;
    const dsp::LimiterHistory& history = processor.limiterEngine.history;
    // Read once, so the loop below has a fixed end even if more frames are written meanwhile;
    // those wait for the next call.
    const int written = history.framesWritten();
    // The position is lost when the count has gone back below it, or when it lags by more than the
    // history holds. Reading then resumes at most 120 frames back: at 4880 if 5000 are written, at
    // 0 if 50 are.
    const bool lostTrack = written < limiterHistoryRead || written - limiterHistoryRead > dsp::LimiterHistory::capacity;
    if (lostTrack) limiterHistoryRead = std::max(written - framesOnDisplay, 0);

    List frames;
    for (; limiterHistoryRead < written; ++limiterHistoryRead) {
        const dsp::LimiterFrame frame = history[limiterHistoryRead];
        frames.add(List{round4(frame.inputPeak), round4(frame.outputPeak), round4(frame.minGain)});
    }
    return frames;
}

} // namespace tarnovela
