#pragma once

#include "DSP/Space/ReverbLanes.h"

namespace tarnovela::dsp {

/// A long row of all-passes for each spring. They delay some frequencies far more than others: the spring's chirp.
class DispersionCascade {
public:
    /// The part of the tuning that cannot glide.
    struct Config {
        bool operator==(const Config&) const = default;

        int stretch = 1; ///< Samples per unit delay; one stretched stage does the work of that many plain ones.
        int size = 0;
    };

    static constexpr int maxStretch = 8;
    static constexpr int maxSize = 8;

    /// Also clears it.
    void setUp(Config newConfig) noexcept;
    void tune(int spring, double centreHz, double spread, double sampleRate) noexcept;
    void process(LaneRun run) noexcept;

    Config config() const noexcept { return current; }

private:
    static constexpr int stagesPerSize = 20;

    struct Stage {
        Float4 process(Float4 x, Float4 a, Float4 g) noexcept;

        Float4 s1 = 0.0f, s2 = 0.0f;
        Float4 as1 = 0.0f, as2 = 0.0f; ///< A·s1 and A·s2
    };

    template <int Turns> void runTurns(int start, LaneRun run) noexcept;
    template <int Rows, int Turns> void runBlock(const std::array<Stage*, Turns>& statesOfTurn, Float4* first) noexcept;

    Config current;
    int stages = 0;
    PerLane<float> aOfSpring{}, gOfSpring{};
    bool rescale = false; ///< A has changed since the stages' A·s were worked out.

    /// A stretched stage never mixes neighbouring samples. It is `stretch` plain stages, which take them in turn.
    /// There is room for rounding the number of stages up.
    std::array<Stage, stagesPerSize * maxSize + maxStretch> states;
    int turn = 0;
};

} // namespace tarnovela::dsp
