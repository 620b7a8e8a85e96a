#pragma once

#include "DSP/DelayLine.h"
#include "DSP/Lfo.h"
#include "DSP/Random.h"
#include "DSP/SvfSection.h"

namespace tarnovela::dsp {

inline constexpr int numSprings = 4;
template <typename T> using PerSpring = std::array<T, numSprings>;

/// The first two springs hang on the left channel, the others on the right.
constexpr int channelOfSpring(int spring) noexcept { return spring / 2; }

/// What the tank's coefficients follow from.
struct SpringTuning {
    /// Where a spring's chirp lies, and above which it carries nothing.
    double cutoffHz(int spring) const noexcept;

    double timeSeconds, decaySeconds, dampingHz, shape, scatter, chaos;
};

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
    PerSpring<float> process(PerSpring<float> x) noexcept;

    Config config() const noexcept { return current; }

private:
    static constexpr int stagesPerSize = 20;

    Config current;
    int stages = 0, slot = 0;
    PerSpring<float> a{}, g{};

    /// Two stretched delays for each stage, and room for rounding the number of stages up.
    std::array<PerSpring<float>, 2 * (stagesPerSize * maxSize + maxStretch)> states{};
};

/// Four springs that feed each other, each with a short bright comb beside it for the splash.
class SpringTank {
public:
    using Config = DispersionCascade::Config;

    struct Input {
        std::array<double, maxChannels> signal{}, splash{};
        PerSpring<float> drip{};
    };

    struct Output {
        PerSpring<double> loop, splash;
    };

    /// The structure that suits `tuning`. It stays `current` near the borders, so that it does not flip to and fro.
    static Config computeConfig(Config current, const SpringTuning& tuning, double sampleRate) noexcept;

    void prepare(double rate, std::uint32_t seed);

    /// Silences the tank too; its modulation runs on.
    void setupTank(Config newConfig) noexcept;
    void updateTankCoefficients(const SpringTuning& tuning) noexcept;
    Output processTank(const Input& input) noexcept;

    Config config() const noexcept { return cascade.config(); }
    bool hasDiedAway() const noexcept;

private:
    struct Loop {
        void reset() noexcept;
        double read(double lfoDepth, double chaosDepth) noexcept;
        float drive(double input, double returned) noexcept;

        DelayLine ring, inputRing;
        double delaySamples = 0.0, gain = 0.0;
        int inputDelaySamples = 1;
        Phasor lfo;
        SlowNoise chaos;
        double previousRead = 0.0;
        FirstOrderFilter dcBlocker;
    };

    struct SplashComb {
        void reset() noexcept;
        double process(double x) noexcept;

        DelayLine ring;
        double delaySamples = 0.0, gain = 0.0;
        std::array<double, 6> allPassStates{};
    };

    double sampleRate = defaultSampleRate;
    std::array<ButterworthFilter, maxChannels> inputFilters;
    PerSpring<Loop> loops;
    PerSpring<SplashComb> combs;
    DispersionCascade cascade;
    double chaosDepth = 0.0;
    std::int64_t quietSamples = 0, ageSamples = 0;
};

} // namespace tarnovela::dsp
