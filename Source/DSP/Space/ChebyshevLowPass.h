#pragma once

#include "DSP/Space/ReverbLanes.h"

namespace tarnovela::dsp {

/// Four tenth-order low-passes with 2 dB of ripple: the wall above which a spring carries nothing.
class ChebyshevLowPass {
public:
    ChebyshevLowPass() noexcept;

    void designChebyshev(const PerLane<double>& cutoffsHz, double sampleRate) noexcept;
    void reset() noexcept;
    void process(LaneRun run) noexcept;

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
