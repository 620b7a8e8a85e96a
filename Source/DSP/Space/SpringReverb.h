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
        std::array<Glide*, 9> all() noexcept;

        Glide timeSeconds, decaySeconds, dampingHz, tone, shape, scatter, chaos, width, drip;
    };

    /// Kicks the springs with a burst of noise when the input jumps.
    struct Drip {
        void prepare(double sampleRate) noexcept;
        void reset() noexcept;
        void listen(double level, double drip) noexcept;
        PerSpring<float> nextNoise() noexcept;

        EnvelopeFollower fast, slow;
        int holdOffSamples = 0, holdOff = 0;
        double riseStep = 0.0, decayFactor = 0.0;
        double amount = 0.0, envelope = 0.0;
        bool rising = false;
        PerSpring<Random> noises;
    };

    /// The tank that has been replaced.
    struct RingOut {
        bool active = false;
        float gain = 1.0f, fadeStep = 0.0f;
    };

    /// The transducer at the end of one spring.
    struct Pickup {
        SvfSection tone;
        ChebyshevLowPass lowPass;
    };

    void updateCoefficients() noexcept;
    void followConfig(const SpringTuning& tuning) noexcept;
    Tank::Input excite(double left, double right) noexcept;
    Tank::Output runTanks(const Tank::Input& input) noexcept;
    std::array<double, maxChannels> pickUp(const Tank::Output& springs) noexcept;

    Tank& currentTank() noexcept { return tanks[current]; }
    Tank& previousTank() noexcept { return tanks[1 - current]; }

    double sampleRate = defaultSampleRate;
    Controls controls;
    ControlClock<32> clock;
    Drip drip;
    std::array<FirstOrderFilter, maxChannels> splashFilters;
    std::array<Tank, 2> tanks;
    int current = 0;
    RingOut ringOut;
    PerSpring<Pickup> pickups;
    double splashGain = 0.0, directGain = 1.0, crossGain = 0.0;
};

} // namespace tarnovela::dsp
