// What the chain and each stage cost, in yardsticks: multiples of one biquad timed in the same run. Unlike
// nanoseconds, that ratio carries over from one machine to the next.

#include "plugin/SoundSet.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace tarnovela::test {
namespace {

constexpr int blockSize = 256;
constexpr double passSeconds = 4.0;

/// One float biquad in transposed direct form II, both channels in one loop.
struct Yardstick {
    void operator()(Audio& block, int) noexcept {
        float* const* channels = block.getArrayOfWritePointers();
        auto [s1, s2] = state;
        for (int i = 0; i < block.getNumSamples(); ++i) {
            for (int channel = 0; channel < 2; ++channel) {
                const float x = channels[channel][i];
                const float y = b0 * x + s1[channel];
                s1[channel] = b1 * x - a1 * y + s2[channel];
                s2[channel] = b2 * x - a2 * y;
                channels[channel][i] = y;
            }
        }
        state = {s1, s2};
    }

    static constexpr float b0 = 1.044f, b1 = -1.895f, b2 = 0.868f, a1 = -1.895f, a2 = 0.912f;
    std::array<std::array<float, 2>, 2> state{};
};

/// Processor time, so that whatever else the machine is doing counts as little as it can.
template <typename Process> double nanosecondsPerFrame(Audio audio, Process&& process) {
    const std::clock_t start = std::clock();
    audio = inBlocks(std::move(audio), blockSize, process);
    const auto elapsed = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    benchmark::DoNotOptimize(audio.getSample(0, 0));
    return 1e9 * elapsed / audio.getNumSamples();
}

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

template <typename Process> void measure(benchmark::State& state, double budget, Process&& process) {
    const Audio voice = stereoSpeech(passSeconds);
    std::vector<double> costs, yardsticks;
    for ([[maybe_unused]] auto pass : state) {
        costs.push_back(nanosecondsPerFrame(voice, process));
        yardsticks.push_back(nanosecondsPerFrame(voice, Yardstick{}));
    }
    state.counters["ns/frame"] = median(costs);
    state.counters["yardsticks"] = median(costs) / median(yardsticks);
    state.counters["budget"] = budget;
}

/// Prepared, and with the displays' extra work switched on as by an open editor.
struct Instance : Processor {
    explicit Instance(const Settings& settings, int samplesPerBlock = blockSize) : Processor{settings} {
        prepare(testRate, samplesPerBlock);
        (*this)->limiterEngine.editorOpen.store(true);
    }
};

void chain(benchmark::State& state, const Settings& settings, double budget) {
    Instance instance{settings};
    measure(state, budget, [&](Audio& block, int) { instance.process(block); });
}

constexpr double everythingOnBudget = 245.0;
BENCHMARK_CAPTURE(chain, everythingOn, everythingOn, everythingOnBudget);
BENCHMARK_CAPTURE(chain, defaults, Settings{}, 90.0);
BENCHMARK_CAPTURE(chain, everythingOff, everythingOff, 30.0);

/// This also counts the framework's work of taking 84 new values for every block.
void allControlsMoving(benchmark::State& state) {
    Instance instance{everythingOn};
    const MovingControls controls{instance};
    measure(state, 2.0 * everythingOnBudget, [&](Audio& block, int start) {
        controls.moveTo(start / testRate);
        instance.process(block);
    });
}
BENCHMARK(allControlsMoving);

/// Every pass does the same work in the same block, so the least time a block ever took is its own and no interrupt's.
void slowestShortBlock(benchmark::State& state) {
    constexpr int shortBlock = 64;
    const Audio voice = stereoSpeech(passSeconds);
    std::vector<double> seconds(voice.getNumSamples() / shortBlock, std::numeric_limits<double>::infinity());
    for ([[maybe_unused]] auto pass : state) {
        Instance instance{everythingOn, shortBlock};
        inBlocks(voice, shortBlock, [&](Audio& block, int start) {
            const auto before = std::chrono::steady_clock::now();
            instance.process(block);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - before;
            seconds[start / shortBlock] = std::min(seconds[start / shortBlock], took.count());
        });
    }
    state.counters["%-of-its-duration"] = 100.0 * std::ranges::max(seconds) * testRate / shortBlock;
    state.counters["budget"] = 15.0;
}
BENCHMARK(slowestShortBlock)->Iterations(5);

using RunStage = void (*)(Instance&, Audio&);

/// One engine alone, with the settings of one member of the sound set.
void stage(benchmark::State& state, const char* soundName, double budget, RunStage run) {
    const auto sound = std::ranges::find(soundSet(), soundName, &Sound::name);
    Instance instance{sound->settings};
    measure(state, budget, [&](Audio& block, int) {
        run(instance, block);
        instance.transport.samplePosition += block.getNumSamples();
    });
}

template <auto engine> void plain(Instance& instance, Audio& block) { ((*instance).*engine).process(block); }
template <auto engine> void synced(Instance& instance, Audio& block) {
    ((*instance).*engine).process(block, &instance.transport);
}
void pump(Instance& instance, Audio& block) { instance->sidechainPump.process(block, &instance.transport, 0); }
void tune(Instance& instance, Audio& block) { instance->tuneEngine->process(block, &instance.midi); }

using Chain = TarnovelaAudioProcessor;
BENCHMARK_CAPTURE(stage, gate, "gate", 6, plain<&Chain::gateEngine>);
BENCHMARK_CAPTURE(stage, pump, "pump-sync", 4, pump);
BENCHMARK_CAPTURE(stage, tuneStudio, "tune-studio", 40, tune);
BENCHMARK_CAPTURE(stage, tuneLive, "tune-live", 40, tune);
BENCHMARK_CAPTURE(stage, formant, "formant-up", 52, plain<&Chain::formantDsp>);
BENCHMARK_CAPTURE(stage, eq, "eq", 6, plain<&Chain::vocalEq>);
BENCHMARK_CAPTURE(stage, comp, "comp-classic", 5, plain<&Chain::compEngine>);
BENCHMARK_CAPTURE(stage, deEss, "deess-full", 11, plain<&Chain::deEssDsp>);
BENCHMARK_CAPTURE(stage, drive, "drive", 26, plain<&Chain::driveEngine>);
BENCHMARK_CAPTURE(stage, doubler, "double", 15, plain<&Chain::doubleDsp>);
BENCHMARK_CAPTURE(stage, modChorus, "mod-chorus", 18, synced<&Chain::modEngine>);
BENCHMARK_CAPTURE(stage, modFlanger, "mod-flanger", 18, synced<&Chain::modEngine>);
BENCHMARK_CAPTURE(stage, modPhaser, "mod-phaser", 18, synced<&Chain::modEngine>);
BENCHMARK_CAPTURE(stage, tapeNormal, "tape-normal", 26, synced<&Chain::spaceEngine>);
BENCHMARK_CAPTURE(stage, tapeReverse, "tape-reverse", 45, synced<&Chain::spaceEngine>);
BENCHMARK_CAPTURE(stage, spring, "spring", 36, synced<&Chain::spaceEngine>);
BENCHMARK_CAPTURE(stage, plate, "plate", 14, synced<&Chain::spaceEngine>);
BENCHMARK_CAPTURE(stage, limiterOn, "limiter", 8, plain<&Chain::limiterEngine>);
BENCHMARK_CAPTURE(stage, limiterOff, "defaults", 8, plain<&Chain::limiterEngine>);

} // namespace
} // namespace tarnovela::test

BENCHMARK_MAIN();
