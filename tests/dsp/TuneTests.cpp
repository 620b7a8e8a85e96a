#include "DSP/Tune/TuneEngine.h"
#include "support/Singing.h"

#include <gtest/gtest.h>

namespace tarnovela::test {
namespace {

using dsp::TuneEngine;
using dsp::TuneSettings;

constexpr int studio = TuneSettings::studioMode, live = TuneSettings::liveMode;

std::unique_ptr<TuneEngine> preparedTune(const TuneSettings& settings, double sampleRate = testRate) {
    auto engine = std::make_unique<TuneEngine>();
    engine->settings = settings;
    engine->prepare(sampleRate, 512, 2);
    return engine;
}

Signal run(TuneEngine& engine, const Signal& input, int blockSize = 512) {
    return channelOf(inBlocks(toAudio(input), blockSize, [&](Audio& block, int) { engine.process(block, nullptr); }),
                     1);
}

TEST(Tune, PutsAVowelOnItsNoteAtItsLevel) {
    for (const double rate : {44100.0, 48000.0, 96000.0}) {
        for (const double sung : {42.35, 41.65, 49.65, 57.35, 63.65, 69.35, 80.65, 81.35}) {
            const Signal input = vowel(hzOfPitch(sung), 1.5, rate);
            for (const int mode : {studio, live}) {
                SCOPED_TRACE(testing::Message() << "pitch " << sung << " at " << rate << " Hz in mode " << mode);
                const Signal output = run(*preparedTune({.on = true, .retuneMs = 0, .mode = mode}, rate), input);
                const Samples settled = between(output, 0.3, 1.5, rate);
                EXPECT_NEAR(measuredPitch(settled, rate), std::round(sung), 0.001);
                EXPECT_NEAR(rmsDb(settled), rmsDb(input), 0.3);
            }
        }
    }
}

} // namespace
} // namespace tarnovela::test
