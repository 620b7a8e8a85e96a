#pragma once

#include "DSP/Space/ReverbLanes.h"

namespace tarnovela::dsp {

/// Four tenth-order low-passes with 2 dB of ripple: the wall above which a spring carries nothing.
class ChebyshevLowPass {
public:
    ChebyshevLowPass() noexcept;

    void designChebyshev(const PerLane<double>& cutoffsHz, double sampleRate) noexcept;
    void reset() noexcept;
    void process(LaneRun run) noexcept {
        process(run, [](Float4 x) { return x; });
    }

    /// Each sample goes through `before` first. Its work overlaps the filter's when both share one loop.
    template <typename Before> void process(LaneRun run, Before&& before) noexcept {
        auto inRegisters = states;
        for (Float4& sample : run) {
            Float4 x = before(sample);
            for (int i = 0; i < numSections; ++i) {
                const auto& [b0, a1, a2] = coefficients[i];
                auto& [z1, z2] = inRegisters[i];
                const Float4 scaled = b0 * x;
                x = scaled + z1;
                z1 = (scaled + scaled) - a1 * x + z2;
                z2 = scaled - a2 * x;
            }
            sample = x;
        }
        states = inRegisters;
    }

private:
    static constexpr int numSections = 5;

    /// Of the analogue prototype.
    struct PolePair {
        double radiusSquared = 0.0, damping = 0.0;
    };

    struct Coefficients {
        Float4 b0 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };

    struct State {
        Float4 z1 = 0.0f, z2 = 0.0f;
    };

    std::array<PolePair, numSections> poles;
    double sectionGain = 1.0;
    std::array<Coefficients, numSections> coefficients;
    std::array<State, numSections> states;
};

} // namespace tarnovela::dsp
