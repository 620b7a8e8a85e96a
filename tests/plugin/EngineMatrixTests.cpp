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

/// An engine, ready for a song, that takes the song's blocks.
using Player = std::function<void(Audio& block, juce::AudioPlayHead* song)>;

void ON_THE_AUDIO_THREAD playBlock(const Player& player, Audio& block, juce::AudioPlayHead* song) {
    player(block, song);
}

/// Builds the engine of one stage, set to work, and prepares it as the chain does for the block a host announces.
using Stage = std::function<Player(double sampleRate, int announcedBlock, int numChannels)>;

/// The chain gives these engines work buffers of at least 512 samples, whatever the host announces.
int bufferFor(int announcedBlock) { return std::max(announcedBlock, 512); }

template <typename Engine, typename Prepare, typename Process> Stage stage(Prepare prepare, Process process) {
    return [prepare, process](double rate, int announced, int channels) -> Player {
        std::shared_ptr<Engine> engine = std::make_shared<Engine>();
        prepare(*engine, rate, announced, channels);
        return [engine, process](Audio& block, juce::AudioPlayHead* song) { process(*engine, block, song); };
    };
}

constexpr auto alone = [](auto& engine, Audio& block, juce::AudioPlayHead*) { engine.process(block); };
constexpr auto inTheSong = [](auto& engine, Audio& block, juce::AudioPlayHead* song) { engine.process(block, song); };

Stage tune(int mode) {
    return stage<TuneEngine>(
        [mode](TuneEngine& engine, double rate, int announced, int channels) {
            engine.settings = {.on = true, .formantSemitones = 2.0f, .mode = mode};
            engine.prepare(rate, announced, channels);
        },
        [](TuneEngine& engine, Audio& block, juce::AudioPlayHead*) { engine.process(block, nullptr); });
}

const std::vector<std::pair<const char*, Stage>> stages{
    {"Gate", stage<GateEngine>(
                 [](GateEngine& engine, double rate, int announced, int channels) {
                     engine.settings = {.on = true, .thresholdDb = -30.0f, .rangeDb = 30.0f};
                     engine.prepare(rate, announced, channels);
                 },
                 alone)},
    {"Pump",
     stage<SidechainPump>(
         [](SidechainPump& engine, double rate, int, int) {
             engine.settings = {.on = true, .depth = 0.8f, .trigger = 2};
             engine.prepare(rate);
         },
         [](SidechainPump& engine, Audio& block, juce::AudioPlayHead* song) { engine.process(block, song, 100); })},
    {"TuneStudio", tune(TuneSettings::studioMode)},
    {"TuneLive", tune(TuneSettings::liveMode)},
    {"Formant", stage<FormantDsp>(
                    [](FormantDsp& engine, double rate, int announced, int channels) {
                        engine.requested = {.on = true, .shiftSemitones = 3.0f};
                        engine.prepare(rate, bufferFor(announced), channels);
                    },
                    alone)},
    {"Eq", stage<VocalEq>(
               [](VocalEq& engine, double rate, int announced, int channels) {
                   engine.setSettings({.lowCutHz = 120.0f, .mid = {9.0f, 1800.0f, 4.0f}});
                   engine.prepare(rate, bufferFor(announced), channels);
               },
               alone)},
    {"Comp", stage<CompEngine>(
                 [](CompEngine& engine, double rate, int, int) {
                     engine.setSettings({.on = true, .autoGain = true});
                     engine.setSampleRate(rate);
                 },
                 alone)},
    {"DeEss", stage<DeEssDsp>(
                  [](DeEssDsp& engine, double rate, int, int) {
                      engine.settings = {.on = true, .thresholdDb = -20.0f};
                      engine.prepare(rate);
                  },
                  alone)},
    {"Drive", stage<DriveEngine>(
                  [](DriveEngine& engine, double rate, int announced, int channels) {
                      engine.settings = {.on = true, .amount = 0.8f};
                      engine.prepare(rate, bufferFor(announced), channels);
                  },
                  alone)},
    {"Double", stage<DoubleDsp>(
                   [](DoubleDsp& engine, double rate, int announced, int channels) {
                       engine.settings = {.on = true, .amount = 1.0f};
                       engine.prepare(rate, announced, channels);
                   },
                   alone)},
    {"Mod", stage<ModEngine>(
                [](ModEngine& engine, double rate, int announced, int channels) {
                    engine.setSettings({.on = true, .feedback = 0.5f});
                    engine.prepare(rate, announced, channels);
                },
                inTheSong)},
    {"Space", stage<SpaceEngine>(
                  [](SpaceEngine& engine, double rate, int announced, int) {
                      engine.settings = {.delayMix = 0.5f, .ducking = 0.5f, .drip = 1.0f};
                      engine.prepare(rate, announced);
                  },
                  inTheSong)},
    {"ReverseSpace", stage<SpaceEngine>(
                         [](SpaceEngine& engine, double rate, int announced, int) {
                             engine.settings = {.delayMix = 0.5f,
                                                .mode = DelayMode::reverse,
                                                .stereo = DelayStereo::pingPong,
                                                .reverbMode = ReverbMode::plate};
                             engine.prepare(rate, announced);
                         },
                         inTheSong)},
    {"Limiter", stage<LimiterEngine>(
                    [](LimiterEngine& engine, double rate, int announced, int channels) {
                        engine.settings = {.on = true, .inputDb = 12.0f};
                        engine.prepare(rate, announced, channels);
                    },
                    alone)},
};

struct EngineCell {
    std::size_t stage;
    HostCell host;
};

/// The engines are not switched in the middle of a take; the chain does that.
const Subject engineAlone{"Engine", {}, {}};

std::vector<EngineCell> engineCells() {
    std::vector<EngineCell> cells;
    for (std::size_t index = 0; index < stages.size(); ++index)
        for (const HostCell& host : hostCellsFor(engineAlone)) cells.push_back({index, host});
    return cells;
}

Audio play(const Stage& makeStage, const HostCell& cell, const std::vector<int>& blocks, int announcedBlock,
           Audio audio) {
    const Player player = makeStage(cell.sampleRate, announcedBlock, cell.numChannels);
    host::Transport song{120.0, cell.sampleRate};
    const juce::ScopedNoDenormals noDenormals;
    int start = 0;
    for (const int length : blocks) {
        Audio block{audio.getArrayOfWritePointers(), cell.numChannels, start, length};
        playBlock(player, block, &song);
        song.samplePosition += length;
        start += length;
    }
    return audio;
}

struct EngineMatrix : testing::TestWithParam<EngineCell> {};

INSTANTIATE_TEST_SUITE_P(Hosts, EngineMatrix, testing::ValuesIn(engineCells()),
                         [](const testing::TestParamInfo<EngineCell>& cell) {
                             const std::string host = nameOf(cell.param.host);
                             return stages[cell.param.stage].first + host.substr(host.find('_'));
                         });

// Each engine alone, prepared as the chain prepares it for the block a host announces, sounds in any blocks as it
// does in even ones.
TEST_P(EngineMatrix, SoundsInAnyBlocksAsInEvenOnes) {
    const auto& [index, cell] = GetParam();
    const Stage& makeStage = stages[index].second;
    const Take take = takeFor(cell);
    Signal left = speech(take.length() / cell.sampleRate + 0.01, cell.sampleRate);
    left.resize(static_cast<std::size_t>(take.length()));
    const Audio input = cell.numChannels == 1 ? toAudio(left, 1) : toAudio(left, scaled(left, -3.0));

    const Audio output = play(makeStage, cell, take.blocks, cell.announcedBlock, input);
    ASSERT_TRUE(allFinite(output));
    const Audio expected =
        play(makeStage, cell, std::vector<int>(static_cast<std::size_t>(take.length() / 256), 256), 256, input);
    // The framework's oversampler flushes its tiniest states at the end of each block, far below hearing.
    for (int channel = 0; channel < cell.numChannels; ++channel)
        EXPECT_LT(residualDb(channelOf(output, channel), channelOf(expected, channel)), -140.0)
            << "channel " << channel;
}

} // namespace
} // namespace tarnovela::test
