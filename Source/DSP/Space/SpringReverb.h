#pragma once

#include "DSP/ControlClock.h"
#include "DSP/Space/ChebyshevLowPass.h"
#include "DSP/Space/SpringTank.h"

namespace tarnovela::dsp {

/// A spring tank. Damping and Shape can change its structure; a second tank then takes over while the first rings out.
class SpringReverb {
public:
    using Tank = SpringTank;

    struct Parameters {
        float timeSeconds = 0.05f; ///< A round trip through a spring.
        float decaySeconds = 1.0f, dampingHz = 4500.0f, tone = 0.5f;
        float shape = 0.5f, scatter = 0.5f, chaos = 0.25f, width = 1.0f, drip = 0.0f;
    };

    void prepare(double rate);
    void reset() noexcept;

    /// Writes the wet signal alone.
    void process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept;

    Parameters parameters;

private:
    struct Controls {
        void aimAt(const Parameters& parameters, double sampleRate) noexcept;
        SpringTuning tuning() const noexcept;
        std::array<Glide*, 8> all() noexcept;

        Glide timeSeconds, decaySeconds, dampingHz, tone, shape, scatter, chaos, width;
    };

    /// Kicks the springs with a burst of noise when the input jumps.
    struct Drip {
        void prepare(double sampleRate) noexcept;
        void reset() noexcept;
        void listen(double level) noexcept;
        Float4 nextNoise() noexcept;

        Glide control;
        Double2 attacks = 1.0, releases = 1.0, levels = 0.0; ///< Of a fast and a slow follower.
        int holdOffSamples = 0, holdOff = 0;
        double riseStep = 0.0, decayFactor = 0.0;
        double amount = 0.0, envelope = 0.0;
        bool rising = false;
        PerLane<Random> noises;
    };

    /// The tank that has been replaced.
    struct RingOut {
        int samplesLeft(int most) const noexcept;

        bool active = false;
        float gain = 1.0f, fadeStep = 0.0f;
    };

    /// The transducers at the ends of the springs, and their mix.
    struct Pickups {
        void reset() noexcept;
        void tune(const Controls& controls, double sampleRate) noexcept;
        void process(Tank::Output& springs, float* left, float* right, int numSamples) noexcept;

        SvfLanes tone;
        ChebyshevLowPass lowPass;
        float splashGain = 0.0f, directGain = 0.5f, crossGain = 0.0f;
    };

    void aimAtParameters() noexcept;
    int startRun(int samplesWanted) noexcept;
    void updateCoefficients() noexcept;
    void followConfig(const SpringTuning& tuning) noexcept;
    void excite(const float* left, const float* right, Tank::Input& input, int numSamples) noexcept;
    void addPreviousTank(Tank::Output& output, int numSamples) noexcept;

    Tank& currentTank() noexcept { return tanks[current]; }
    Tank& previousTank() noexcept { return tanks[1 - current]; }

    double sampleRate = defaultSampleRate;
    int longestRun = 1;
    Controls controls;
    ControlClock<reverbControlSamples> clock;
    bool outOfTune = true; ///< The coefficients no longer match the controls.
    Drip drip;
    HighPassLanes splashFilter;
    std::array<Tank, 2> tanks;
    int current = 0;
    RingOut ringOut;
    Pickups pickups;
};

} // namespace tarnovela::dsp
