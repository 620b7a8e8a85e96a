#pragma once

#include "support/Measurements.h"

namespace tarnovela::test {

/// Plays audio through an engine that works in place. The engine keeps its state, so a test can change a setting and
/// play on.
template <typename Engine> Audio runThrough(Engine& engine, Audio audio, int blockSize = 256) {
    return inBlocks(std::move(audio), blockSize, [&](Audio& block, int) { engine.process(block); });
}

/// The same signal on both channels; the right one comes back.
template <typename Engine> Signal runThrough(Engine& engine, const Signal& signal, int blockSize = 256) {
    return channelOf(runThrough(engine, toAudio(signal), blockSize), 1);
}

/// How much louder the signal comes out, over its last tenth of a second.
template <typename Engine> double settledChangeDb(Engine& engine, const Signal& signal) {
    const auto tail = static_cast<std::size_t>(samplesIn(0.1));
    return rmsDb(Samples{runThrough(engine, signal)}.last(tail)) - rmsDb(Samples{signal}.last(tail));
}

} // namespace tarnovela::test
