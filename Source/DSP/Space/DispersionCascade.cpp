#include "DSP/Space/DispersionCascade.h"

#include <utility>

namespace tarnovela::dsp {

// A·w is needed again two steps later, in place of A·s2, so it is kept rather than worked out twice.
Float4 DispersionCascade::Stage::process(Float4 x, Float4 a, Float4 g) noexcept {
    const Float4 middle = g * s1;
    const Float4 w = x - as2 - middle;
    const Float4 aw = a * w;
    const Float4 y = aw + (middle + s2);
    s2 = std::exchange(s1, w);
    as2 = std::exchange(as1, aw);
    return y;
}

void DispersionCascade::setUp(Config newConfig) noexcept {
    current = newConfig;
    stages = (stagesPerSize * current.size + current.stretch - 1) / current.stretch;
    turn = 0;
    states = {};
}

void DispersionCascade::tune(int spring, double centreHz, double spread, double sampleRate) noexcept {
    const double q = std::max(0.005, spread);
    const double centre = std::min(2.0 * centreHz * current.stretch / sampleRate, 0.97);
    const double poleRadiusSquared = (1.0 - q) / (1.0 + q);
    const auto a = static_cast<float>(poleRadiusSquared);
    if (a != std::exchange(aOfSpring[spring], a)) rescale = true;
    gOfSpring[spring] = static_cast<float>(-std::cos(pi * centre) * (1.0 + poleRadiusSquared));
}

/// A block's samples go through one stage after another together, so each stage's states are loaded once for the whole
/// block; the samples themselves stay in registers as far as they fit.
template <int Rows, int Turns>
void DispersionCascade::runBlock(const std::array<Stage*, Turns>& statesOfTurn, Float4* first) noexcept {
    const Float4 a = load4(aOfSpring.data()), g = load4(gOfSpring.data());
    const int stretch = current.stretch;
    std::array<std::array<Float4, Rows>, Turns> samples;
    for (int t = 0; t < Turns; ++t)
        for (int row = 0; row < Rows; ++row) samples[t][row] = first[row * stretch + t];
    for (int k = 0; k < stages; ++k) {
        std::array<Stage, Turns> stage;
        for (int t = 0; t < Turns; ++t) stage[t] = statesOfTurn[t][k];
        for (int row = 0; row < Rows; ++row)
            for (int t = 0; t < Turns; ++t) samples[t][row] = stage[t].process(samples[t][row], a, g);
        for (int t = 0; t < Turns; ++t) statesOfTurn[t][k] = stage[t];
    }
    for (int t = 0; t < Turns; ++t)
        for (int row = 0; row < Rows; ++row) first[row * stretch + t] = samples[t][row];
}

/// The turns of samples `start` to `start + Turns - 1`, in blocks of eight rows and then of four, two and one.
template <int Turns> void DispersionCascade::runTurns(int start, LaneRun run) noexcept {
    const int stretch = current.stretch, length = static_cast<int>(run.size());
    std::array<Stage*, Turns> statesOfTurn;
    for (int t = 0; t < Turns; ++t) {
        const int whose = turn + start + t;
        statesOfTurn[t] = &states[(whose < stretch ? whose : whose - stretch) * stages];
    }
    // The rows in which each of these turns has a sample.
    int rows = (length - start - Turns + stretch) / stretch, i = start;
    for (; rows >= 8; rows -= 8, i += 8 * stretch) runBlock<8, Turns>(statesOfTurn, &run[i]);
    if (rows & 4) {
        runBlock<4, Turns>(statesOfTurn, &run[i]);
        i += 4 * stretch;
    }
    if (rows & 2) {
        runBlock<2, Turns>(statesOfTurn, &run[i]);
        i += 2 * stretch;
    }
    if (rows & 1) {
        runBlock<1, Turns>(statesOfTurn, &run[i]);
        i += stretch;
    }
    // The first turn may have one sample more.
    if constexpr (Turns > 1)
        if (i < length) runBlock<1, 1>({statesOfTurn[0]}, &run[i]);
}

/// Within one turn each sample waits for the one before it at every stage; samples of two turns do not wait for each
/// other, so the turns go in pairs as far as they can.
void DispersionCascade::process(LaneRun run) noexcept {
    if (std::exchange(rescale, false)) {
        const Float4 a = load4(aOfSpring.data());
        for (Stage& state : states) {
            state.as1 = a * state.s1;
            state.as2 = a * state.s2;
        }
    }
    const int turns = std::min(current.stretch, static_cast<int>(run.size()));
    int start = 0;
    for (; start + 2 <= turns; start += 2) runTurns<2>(start, run);
    if (start < turns) runTurns<1>(start, run);
    turn = (turn + static_cast<int>(run.size())) % current.stretch;
}

} // namespace tarnovela::dsp
