#pragma once

#include <array>

namespace tarnovela::dsp {

/// A tenth-order low-pass with 2 dB of ripple: the wall above which a spring carries nothing.
class ChebyshevLowPass {
public:
    ChebyshevLowPass() noexcept;

    void designChebyshev(double cutoffHz, double sampleRate) noexcept;
    void reset() noexcept;
    float process(float x) noexcept;

private:
    struct Section {
        double poleRadiusSquared = 0.0, poleDamping = 0.0; ///< Of the analogue prototype.
        float b0 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float z1 = 0.0f, z2 = 0.0f;
    };

    std::array<Section, 5> sections;
    double sectionGain = 1.0;
};

} // namespace tarnovela::dsp
