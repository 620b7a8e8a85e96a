/*
 * Plays the same voice through each dynamics, drive and EQ stage in blocks of different sizes, and
 * requires the results to agree to within -140 dB. A stage is wrapped in a function that sets up
 * an engine and runs a whole signal through it, so a single loop can test engines whose interfaces
 * differ. The output for blocks of 8192 samples is the reference for the others.
 */
#include "DSP/Comp/CompEngine.h"
#include "DSP/DeEss/DeEssDsp.h"
#include "DSP/Drive/DriveEngine.h"
#include "DSP/Gate/GateEngine.h"
#include "DSP/Gate/SidechainPump.h"
#include "DSP/Limiter/LimiterEngine.h"
#include "DSP/VocalEq.h"
#include "RunThrough.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarnovela::test {
namespace {

/// A stage, prepared for blocks of up to 512 samples, that plays a whole signal in blocks of the size given.
using Player = std::function<Signal(const Signal&, int blockSize)>;

// Each call of the returned player builds and prepares a new engine, so no state passes from one
// block size to the next. The setup function is captured by value because the player outlives this
// call. Engine has to be named by the caller, as it cannot be deduced from a lambda.
template <typename Engine> Player playerOf(std::function<void(Engine&)> prepare) {
    return [prepare](const Signal& input, int blockSize) {
        Engine engine;
        prepare(engine);
        return channelOf(inBlocks(toAudio(input), blockSize, [&](Audio& block, int) {
            // The branch not taken is discarded for each engine type, so the others need no
            // process that takes three arguments.
            if constexpr (std::is_same_v<Engine, dsp::SidechainPump>)
                engine.process(block, nullptr, 100);
            else
                engine.process(block);
        }));
    };
}

TEST(Dynamics, SoundTheSameAtAnyBlockSize) {
    struct Case {
        const char* name;
        Player play;
    };
    const Case cases[]{
        {"gate", playerOf<dsp::GateEngine>([](auto& gate) {
             gate.settings = {.on = true, .thresholdDb = -30.0f, .rangeDb = 30.0f};
             gate.prepare(testRate, 512, 2);
         })},
        {"pump", playerOf<dsp::SidechainPump>([](auto& pump) {
             pump.settings = {.on = true, .depth = 0.8f, .trigger = 2};
             pump.prepare(testRate);
         })},
        {"classic comp", playerOf<dsp::CompEngine>([](auto& comp) {
             comp.setSettings({.on = true, .autoGain = true});
             comp.setSampleRate(testRate);
         })},
        {"modern comp", playerOf<dsp::CompEngine>([](auto& comp) {
             comp.setSettings({.on = true, .modern = 1, .kneeDb = 6.0f});
             comp.setSampleRate(testRate);
         })},
        {"bell de-esser", playerOf<dsp::DeEssDsp>([](auto& deEss) {
             deEss.settings = {.on = true, .mode = 0, .thresholdDb = -20.0f};
             deEss.prepare(testRate);
         })},
        {"full de-esser", playerOf<dsp::DeEssDsp>([](auto& deEss) {
             deEss.settings = {.on = true, .thresholdDb = -20.0f};
             deEss.prepare(testRate);
         })},
        {"drive", playerOf<dsp::DriveEngine>([](auto& drive) {
             drive.settings = {.on = true, .amount = 0.8f};
             drive.prepare(testRate, 512, 2);
         })},
        {"limiter", playerOf<dsp::LimiterEngine>([](auto& limiter) {
             limiter.settings = {.on = true, .inputDb = 12.0f};
             limiter.prepare(testRate, 512, 2);
         })},
        {"eq", playerOf<dsp::VocalEq>([](auto& eq) {
             eq.setSettings({.lowCutHz = 120.0f, .mid = {9.0f, 1800.0f, 4.0f}});
             eq.prepare(testRate, 512, 2);
         })},
    };

    // The louder second part takes the stages that depend on level through more than one working
    // range.
    const Signal voice = joined({speech(1.5), scaled(speech(1.0), 12.0)});
    for (const auto& [name, play] : cases) {
        const Signal expected = play(voice, 8192);
        // A stage that left the voice alone would agree with itself at any block size and prove
        // nothing, so it must first make a difference.
        EXPECT_GT(residualDb(expected, voice), -60.0) << name << " changes the voice";
        // The framework's oversampler flushes its tiniest states at the end of each block, far below hearing.
        for (const int blockSize : {1, 37, 512})
            EXPECT_LT(residualDb(play(voice, blockSize), expected), -140.0) << name << " " << blockSize;
    }
}

} // namespace
} // namespace tarnovela::test
