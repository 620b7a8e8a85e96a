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

template <int Count> void DispersionCascade::runStages(int firstStage, LaneRun run) noexcept {
    const Float4 a = load4(aOfSpring.data()), g = load4(gOfSpring.data());
    const int stretch = current.stretch, length = static_cast<int>(run.size());
    for (int start = 0, whose = turn; start < std::min(stretch, length); ++start) {
        Stage* const stored = &states[whose * stages + firstStage];
        std::array<Stage, Count> group;
        for (int k = 0; k < Count; ++k) group[k] = stored[k];
        // Two samples at a time: the second finds its states where the first left them, with no moves between.
        int i = start;
        for (; i + stretch < length; i += 2 * stretch) {
            Float4 x = run[i], next = run[i + stretch];
            for (Stage& stage : group) {
                x = stage.process(x, a, g);
                next = stage.process(next, a, g);
            }
            run[i] = x;
            run[i + stretch] = next;
        }
        if (i < length) {
            Float4 x = run[i];
            for (Stage& stage : group) x = stage.process(x, a, g);
            run[i] = x;
        }
        for (int k = 0; k < Count; ++k) stored[k] = group[k];
        if (++whose == stretch) whose = 0;
    }
}

/// One stage alone would spend its time waiting for its own last result; more than two, with four states each, do not
/// fit in the registers.
void DispersionCascade::process(LaneRun run) noexcept {
    if (std::exchange(rescale, false)) {
        const Float4 a = load4(aOfSpring.data());
        for (Stage& state : states) {
            state.as1 = a * state.s1;
            state.as2 = a * state.s2;
        }
    }
    int stage = 0;
    for (; stage + 2 <= stages; stage += 2) runStages<2>(stage, run);
    if (stage < stages) runStages<1>(stage, run);
    turn = (turn + static_cast<int>(run.size())) % current.stretch;
}

} // namespace tarnovela::dsp
