#pragma once

#include "DSP/Random.h"
#include "DSP/Space/DelayLanes.h"
#include "DSP/Space/DispersionCascade.h"

namespace tarnovela::dsp {

/// One to a lane. The first two hang on the left channel, the others on the right.
inline constexpr int numSprings = floatLanes;

inline constexpr double shortestSpringSeconds = 0.01, longestSpringSeconds = 0.2;

/// What the tank's coefficients follow from.
struct SpringTuning {
    /// Where a spring's chirp lies, and above which it carries nothing.
    double cutoffHz(int spring) const noexcept;

    double timeSeconds, decaySeconds, dampingHz, shape, scatter, chaos;
};

/// Four springs that feed each other, each with a short bright comb beside it for the splash.
class SpringTank {
public:
    using Config = DispersionCascade::Config;

    struct Input {
        LaneBuffer signal, splash, drip;
    };

    struct Output {
        LaneBuffer loop, splash;
    };

    /// The structure that suits `tuning`. It stays `current` near the borders, so that it does not flip to and fro.
    static Config computeConfig(Config current, const SpringTuning& tuning, double sampleRate) noexcept;

    /// The most samples that `processTank` can take at once.
    static int longestRunAt(double sampleRate) noexcept;

    void prepare(double rate, std::uint32_t seed);

    /// Silences the tank too; its modulation runs on.
    void setupTank(Config newConfig) noexcept;
    void updateTankCoefficients(const SpringTuning& tuning) noexcept;
    void startControlInterval() noexcept { modulation.lfos.catchUp(); }
    void processTank(const Input& input, Output& output, int numSamples) noexcept;

    Config config() const noexcept { return cascade.config(); }

    /// If it stays quiet. It has died away when this is 0.
    int samplesLeftToLive() const noexcept;

private:
    /// The way into the springs: a low-pass, and half a round trip to their far end.
    struct Feed {
        void setUp(double bandwidthHz, double sampleRate) noexcept;

        /// `beside(i)` is called at each sample. The filters wait on their own last steps, and its work fills that
        /// wait.
        template <typename Beside> void process(const Input& input, LaneRun arriving, Beside&& beside) noexcept;

        std::array<SvfLanes, 2> lowPass;
        DelayLanes ring;
        Int4 delaySamples = 1;
    };

    /// How many samples the round trips are longer than at rest.
    struct Modulation {
        static constexpr float chaosNoiseLimit = 1.5f;

        /// Works through a run with its states in registers.
        struct Running {
            Float4 next() noexcept {
                const Float4 wander = xsimd::clip(chaos.next(), Float4(-chaosNoiseLimit), Float4(chaosNoiseLimit));
                return lfos.next() * lfoSamples + wander * chaosSamples;
            }

            LfoLanes lfos;
            SlowNoiseLanes chaos;
            Float4 lfoSamples, chaosSamples;
        };

        Running start() const noexcept { return {lfos, SlowNoiseLanes{chaos}, lfoSamples, chaosSamples}; }
        void finish(const Running& running) noexcept;

        LfoLanes lfos;
        PerLane<SlowNoise> chaos;
        Float4 lfoSamples = 0.0f, chaosSamples = 0.0f;
    };

    struct Loops {
        void reset() noexcept;

        /// `run` comes in as what has come round, and goes out as what starts the next trip.
        void drive(ConstLaneRun arriving, LaneRun run) noexcept;

        DelayLanes ring;
        DelayLanes::Delays delays;
        Float4 gains = 0.0f, previousRead = 0.0f;
        HighPassLanes dcBlocker;
    };

    struct SplashCombs {
        void reset() noexcept;
        void process(ConstLaneRun input, LaneRun output) noexcept;

        DelayLanes ring;
        DelayLanes::Delays delays;
        Float4 gains = 0.0f;
        std::array<Float4, 6> allPassStates{};
    };

    void countQuietSamples(const Output& output, int numSamples) noexcept;

    double sampleRate = defaultSampleRate;
    Feed feed;
    Modulation modulation;
    Loops loops;
    DispersionCascade cascade;
    SplashCombs combs;
    std::int64_t quietSamples = 0, ageSamples = 0;
};

} // namespace tarnovela::dsp
