#include "DSP/Comp/CompEngine.h"
#include "DSP/DeEss/DeEssDsp.h"
#include "DSP/Double/DoubleDsp.h"
#include "DSP/Drive/DriveEngine.h"
#include "DSP/Formant/FormantDsp.h"
#include "DSP/Gate/GateEngine.h"
#include "DSP/Gate/SidechainPump.h"
#include "DSP/Limiter/LimiterEngine.h"
#include "DSP/Mod/ModEngine.h"
#include "DSP/Space/SpaceEngine.h"
#include "DSP/Tune/TuneEngine.h"
#include "DSP/VocalEq.h"
#include "host/Transport.h"
#include "plugin/HostMatrix.h"
#include "plugin/RestlessHost.h"
#include "support/Measurements.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tarnovela::test {
namespace {

using namespace dsp;

/// An engine, ready for a song, that takes the song's blocks, switched on or off.
using Player = std::function<void(Audio& block, juce::AudioPlayHead* song, bool on)>;

void playBlock(const Player& player, Audio& block, juce::AudioPlayHead* song, bool on) ON_THE_AUDIO_THREAD {
    player(block, song, on);
}

/// Builds the engine of one stage and prepares it as the chain does for the block a host announces.
using Stage = std::function<Player(double sampleRate, int announcedBlock, int numChannels)>;

/// The chain gives these engines work buffers of at least 512 samples, whatever the host announces.
int bufferFor(int announcedBlock) { return std::max(announcedBlock, 512); }

/// How the chain hands an engine its settings, block by block.
template <typename Engine, typename Settings> void hand(Engine& engine, const Settings& settings) {
    if constexpr (requires { engine.setSettings(settings); })
        engine.setSettings(settings);
    else if constexpr (requires { engine.requested = settings; })
        engine.requested = settings;
    else
        engine.settings = settings;
}

template <typename Engine, typename Settings, typename Prepare, typename Process>
Stage stage(Settings on, Settings off, Prepare prepare, Process process) {
    return [=](double rate, int announced, int channels) -> Player {
        std::shared_ptr<Engine> engine = std::make_shared<Engine>();
        hand(*engine, on);
        prepare(*engine, rate, announced, channels);
        return [=](Audio& block, juce::AudioPlayHead* song, bool switchedOn) {
            hand(*engine, switchedOn ? on : off);
            process(*engine, block, song);
        };
    };
}

/// Settings that switch a stage off, and leave the rest as they were.
template <typename Settings> Settings offFrom(Settings settings) {
    settings.on = false;
    return settings;
}

template <typename Engine, typename Settings, typename Process>
Stage stageOf(Settings on, int (*capacity)(int), Process process) {
    return stage<Engine>(
        on, offFrom(on),
        [capacity](Engine& engine, double rate, int announced, int channels) {
            engine.prepare(rate, capacity(announced), channels);
        },
        process);
}

int asAnnounced(int announcedBlock) { return announcedBlock; }

constexpr auto alone = [](auto& engine, Audio& block, juce::AudioPlayHead*) { engine.process(block); };
constexpr auto inTheSong = [](auto& engine, Audio& block, juce::AudioPlayHead* song) { engine.process(block, song); };
constexpr auto withNoNotes = [](TuneEngine& engine, Audio& block, juce::AudioPlayHead*) {
    engine.process(block, nullptr);
};

template <typename Engine, typename Settings> Stage rateOnly(Settings on) {
    return stage<Engine>(on, offFrom(on), [](Engine& engine, double rate, int, int) { engine.prepare(rate); }, alone);
}

Stage space(SpaceSettings on) {
    SpaceSettings off = on;
    off.delayOn = off.reverbOn = false;
    return stage<SpaceEngine>(
        on, off, [](SpaceEngine& engine, double rate, int announced, int) { engine.prepare(rate, announced); },
        inTheSong);
}

struct EngineStage {
    const char* name;
    Stage stage;
    bool keepsSecondsOfPitch = false;
    /// Looks once a block whether it has faded out and rung out, and starts afresh when it is switched on after that,
    /// so that where it starts afresh depends on the blocks. It sounds as in even blocks until it is switched off.
    bool restsByTheBlock = false;
};

const std::vector<EngineStage> stages{
    {"Gate",
     stageOf<GateEngine>(GateSettings{.on = true, .thresholdDb = -30.0f, .rangeDb = 30.0f}, asAnnounced, alone)},
    {"Pump",
     stage<SidechainPump>(
         SidechainPumpSettings{.on = true, .depth = 0.8f, .trigger = 2},
         SidechainPumpSettings{.on = false, .depth = 0.8f, .trigger = 2},
         [](SidechainPump& engine, double rate, int, int) { engine.prepare(rate); },
         [](SidechainPump& engine, Audio& block, juce::AudioPlayHead* song) { engine.process(block, song, 100); }),
     false, true},
    {"TuneStudio", stageOf<TuneEngine>(TuneSettings{.on = true, .formantSemitones = 2.0f}, asAnnounced, withNoNotes),
     true},
    {"TuneLive",
     stageOf<TuneEngine>(TuneSettings{.on = true, .mode = TuneSettings::liveMode}, asAnnounced, withNoNotes), true},
    {"Formant", stageOf<FormantDsp>(FormantSettings{.on = true, .shiftSemitones = 3.0f}, bufferFor, alone)},
    {"Eq", stageOf<VocalEq>(EqSettings{.lowCutHz = 120.0f, .mid = {9.0f, 1800.0f, 4.0f}}, bufferFor, alone)},
    {"Comp", stage<CompEngine>(
                 CompSettings{.on = true, .autoGain = true}, CompSettings{.on = false, .autoGain = true},
                 [](CompEngine& engine, double rate, int, int) { engine.setSampleRate(rate); }, alone)},
    {"DeEss", rateOnly<DeEssDsp>(DeEssSettings{.on = true, .thresholdDb = -20.0f})},
    {"Drive", stageOf<DriveEngine>(DriveSettings{.on = true, .amount = 0.8f}, bufferFor, alone)},
    {"Double", stageOf<DoubleDsp>(DoubleSettings{.on = true, .amount = 1.0f}, asAnnounced, alone)},
    {"Mod", stageOf<ModEngine>(ModSettings{.on = true, .feedback = 0.5f}, asAnnounced, inTheSong), false, true},
    {"Space", space({.delayMix = 0.5f, .ducking = 0.5f, .drip = 1.0f}), false, true},
    {"ReverseSpace",
     space({.delayMix = 0.5f,
            .mode = DelayMode::reverse,
            .stereo = DelayStereo::pingPong,
            .reverbMode = ReverbMode::plate}),
     false, true},
    {"Limiter", stageOf<LimiterEngine>(LimiterSettings{.on = true, .inputDb = 12.0f}, asAnnounced, alone)},
};

struct EngineCell {
    std::size_t stage;
    HostCell host;
};

const Subject engineAlone{"Engine", {}, {}}, tuneAlone{"Tune", {}, {}, true};

std::vector<EngineCell> engineCells() {
    std::vector<EngineCell> cells;
    for (std::size_t index = 0; index < stages.size(); ++index)
        for (const HostCell& host : hostCellsFor(stages[index].keepsSecondsOfPitch ? tuneAlone : engineAlone))
            cells.push_back({index, host});
    return cells;
}

Audio play(const Stage& makeStage, const HostCell& cell, const Take& take, int announcedBlock, Audio audio) {
    const Player player = makeStage(cell.sampleRate, announcedBlock, cell.numChannels);
    host::Transport song{120.0, cell.sampleRate};
    const juce::ScopedNoDenormals noDenormals;
    int start = 0;
    for (const int length : take.blocks) {
        Audio block{audio.getArrayOfWritePointers(), cell.numChannels, start, length};
        playBlock(player, block, &song, start < take.switchOffAt || start >= take.switchOnAt);
        song.samplePosition += length;
        start += length;
    }
    return audio;
}

struct EngineMatrix : testing::TestWithParam<EngineCell> {};

INSTANTIATE_TEST_SUITE_P(Hosts, EngineMatrix, testing::ValuesIn(engineCells()),
                         [](const testing::TestParamInfo<EngineCell>& cell) {
                             const std::string host = nameOf(cell.param.host);
                             return stages[cell.param.stage].name + host.substr(host.find('_'));
                         });

// Each engine alone, prepared as the chain prepares it for the block a host announces, sounds in any blocks as it
// does in even ones, also while it is switched off for longer than it looks back, and on again.
TEST_P(EngineMatrix, SoundsInAnyBlocksAsInEvenOnes) {
    const auto& [index, cell] = GetParam();
    const Stage& makeStage = stages[index].stage;
    const Take take = takeFor(cell);
    const Audio input = voiceFor(cell, take.length());

    const Audio output = play(makeStage, cell, take, cell.announcedBlock, input);
    ASSERT_TRUE(allFinite(output));
    const Audio expected = play(makeStage, cell, evenTakeLike(take), evenBlock, input);
    const auto compared = static_cast<std::size_t>(stages[index].restsByTheBlock ? take.switchOffAt : take.length());
    // The framework's oversampler flushes its tiniest states at the end of each block, far below hearing.
    for (int channel = 0; channel < cell.numChannels; ++channel)
        EXPECT_LT(residualDb(Samples{output.getReadPointer(channel), compared},
                             Samples{expected.getReadPointer(channel), compared}),
                  -140.0)
            << "channel " << channel;
}

} // namespace
} // namespace tarnovela::test
