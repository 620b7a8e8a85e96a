/*
 * Works out the pole pairs of a Chebyshev low-pass prototype once, at construction, and turns them
 * into second-order sections for four lanes each time it is given cutoffs. The design runs in
 * double precision and rounds only the finished coefficients. It leaves the filters' states alone,
 * so a retuned filter plays on; before the first design the coefficients are zero, and so is the
 * output.
 */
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

double warpedCutoff(double cutoffHz, double sampleRate) noexcept {
    // At 48 kHz this holds the cutoff between 24 Hz and 22560 Hz. The upper bound keeps the
    // tangent away from its pole at half the sample rate.
    const double hz =
        std::min(std::max({cutoffHz, lowestCutoffHz, lowestCutoffShare * sampleRate}), highestCutoffShare * sampleRate);
    return std::tan(pi * hz / sampleRate);
}

} // namespace

ChebyshevLowPass::ChebyshevLowPass() noexcept {
    constexpr double order = 2.0 * numSections;
    const double epsilon = std::sqrt(std::pow(10.0, rippleDb / 10.0) - 1.0);
    const double v = std::asinh(1.0 / epsilon) / order;
    for (int i = 0; i < numSections; ++i) {
        const double theta = (2 * i + 1) * pi / (2.0 * order);
        const double sigma = -std::sin(theta) * std::sinh(v);
        const double omega = std::cos(theta) * std::cosh(v);
        poles[i] = {sigma * sigma + omega * omega, -2.0 * sigma};
    }
    // An even order has a trough of its ripple at 0 Hz, so the cascade passes 10^(-2/20) = 0.794
    // there and peaks at 1. Each section takes the fifth root, about 0.955.
    sectionGain = std::pow(1.0 / std::sqrt(1.0 + epsilon * epsilon), 1.0 / numSections);
}

void ChebyshevLowPass::designChebyshev(const PerLane<double>& cutoffsHz, double sampleRate) noexcept {
    PerLane<double> k{};
    for (int lane = 0; lane < floatLanes; ++lane) k[lane] = warpedCutoff(cutoffsHz[lane], sampleRate);

    for (int i = 0; i < numSections; ++i) {
        PerLane<float> b0{}, a1{}, a2{};
        for (int lane = 0; lane < floatLanes; ++lane) {
            // The bilinear transform, multiplied through by k squared. Its numerator is b0 times
            // 1, 2, 1, which is why b0 alone is stored.
            const double stiffness = poles[i].radiusSquared * k[lane] * k[lane];
            const double damping = poles[i].damping * k[lane];
            const double a0 = 1.0 + damping + stiffness;
            b0[lane] = static_cast<float>(sectionGain * stiffness / a0);
            a1[lane] = static_cast<float>((2.0 * stiffness - 2.0) / a0);
            a2[lane] = static_cast<float>((1.0 - damping + stiffness) / a0);
        }
        coefficients[i] = {load4(b0.data()), load4(a1.data()), load4(a2.data())};
    }
}

void ChebyshevLowPass::reset() noexcept { states = {}; }

} // namespace tarnovela::dsp
