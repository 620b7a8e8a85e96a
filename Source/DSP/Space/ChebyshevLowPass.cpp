#include "DSP/Space/ChebyshevLowPass.h"

#include "DSP/Math.h"

namespace tarnovela::dsp {
namespace {

constexpr double rippleDb = 2.0;
constexpr double lowestCutoffHz = 10.0;

/// Any lower, and rounding the coefficients to single precision can push a pole out of the unit circle. The springs
/// only get there at rates above 384 kHz.
constexpr double lowestCutoffShare = 1.0 / 2000.0;
constexpr double highestCutoffShare = 0.47;

} // namespace

ChebyshevLowPass::ChebyshevLowPass() noexcept {
    const auto count = static_cast<double>(sections.size());
    const double order = 2.0 * count;
    const double epsilon = std::sqrt(std::pow(10.0, rippleDb / 10.0) - 1.0);
    const double v = std::asinh(1.0 / epsilon) / order;
    for (int i = 0; i < std::ssize(sections); ++i) {
        const double theta = (2 * i + 1) * pi / (2.0 * order);
        const double sigma = -std::sin(theta) * std::sinh(v);
        const double omega = std::cos(theta) * std::cosh(v);
        sections[i].poleRadiusSquared = sigma * sigma + omega * omega;
        sections[i].poleDamping = -2.0 * sigma;
    }
    sectionGain = std::pow(1.0 / std::sqrt(1.0 + epsilon * epsilon), 1.0 / count);
}

void ChebyshevLowPass::designChebyshev(double cutoffHz, double sampleRate) noexcept {
    const double hz =
        std::min(std::max({cutoffHz, lowestCutoffHz, lowestCutoffShare * sampleRate}), highestCutoffShare * sampleRate);
    const double k = std::tan(pi * hz / sampleRate);
    for (Section& section : sections) {
        const double stiffness = section.poleRadiusSquared * k * k;
        const double damping = section.poleDamping * k;
        const double a0 = 1.0 + damping + stiffness;
        section.b0 = static_cast<float>(sectionGain * stiffness / a0);
        section.a1 = static_cast<float>((2.0 * stiffness - 2.0) / a0);
        section.a2 = static_cast<float>((1.0 - damping + stiffness) / a0);
    }
}

void ChebyshevLowPass::reset() noexcept {
    for (Section& section : sections) section.z1 = section.z2 = 0.0f;
}

float ChebyshevLowPass::process(float x) noexcept {
    for (Section& section : sections) {
        const float scaled = section.b0 * x;
        const float y = scaled + section.z1;
        section.z1 = 2.0f * scaled - section.a1 * y + section.z2;
        section.z2 = scaled - section.a2 * y;
        x = y;
    }
    return x;
}

} // namespace tarnovela::dsp
