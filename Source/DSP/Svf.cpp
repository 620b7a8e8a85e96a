/*
 * Turns frequency, Q and gain into integrator coefficients and, for an equaliser section, into the
 * weights of its input, band and low outputs, which its setters renew through
 * `updateCoefficients`.
 */
#include "DSP/Svf.h"

namespace tarnovela::dsp {
namespace {

// Keeps k = 1 / Q finite: a Q of 0 gives k = 40.
constexpr double lowestQ = 0.025;

struct Response {
    double g, k;
    double inputMix, bandMix, lowMix;
};

Response responseOf(Svf::Type type, double g, double k, double a) noexcept {
    switch (type) {
    // At the centre the band output is x / (k / a), so the sum is x + (a² − 1) x = a² x.
    case Svf::Type::bell: return {g, k / a, 1.0, k / a * (a * a - 1.0), 0.0};
    // At 0 Hz band is 0 and low equals the input, which leaves 1 + a² − 1 = a².
    case Svf::Type::lowShelf: return {g / std::sqrt(a), k, 1.0, k * (a - 1.0), a * a - 1.0};
    case Svf::Type::highShelf: return {g * std::sqrt(a), k, a * a, k * (1.0 - a) * a, 1.0 - a * a};
    case Svf::Type::highPass: break;
    }
    return {g, k, 1.0, -k, -1.0};
}

// This is ln(10) / 40: 12 dB gives an amplitude of 1.995, whose square is the gain of 3.98.
constexpr double halfNepersPerDb = 0.057564627324851146;

} // namespace

void SimpleSvf::setFrequencyQ(double frequencyHz, double newQ, double prewarped) noexcept {
    frequency = frequencyHz;
    q = std::max(newQ, lowestQ);
    k = 1.0 / q;
    integrators.setCoefficients(prewarped, k);
}

void Svf::setFrequencyQ(double frequencyHz, double newQ, double prewarped) noexcept {
    frequency = frequencyHz;
    q = std::max(newQ, lowestQ);
    g = prewarped;
    k = 1.0 / q;
    updateCoefficients();
}

void Svf::setGainDb(double gainDb) noexcept {
    amplitude = std::exp(gainDb * halfNepersPerDb);
    updateCoefficients();
}

void Svf::setFrequencyQGainDb(double frequencyHz, double newQ, double gainDb) noexcept {
    frequency = frequencyHz;
    q = std::max(newQ, lowestQ);
    g = prewarpedGain(frequencyHz, sampleRate);
    k = 1.0 / q;
    amplitude = std::exp(gainDb * halfNepersPerDb);
    updateCoefficients();
}

void Svf::updateCoefficients() noexcept {
    const Response response = responseOf(type, g, k, amplitude);
    integrators.setCoefficients(response.g, response.k);
    m0 = response.inputMix;
    m1 = response.bandMix;
    m2 = response.lowMix;
}

} // namespace tarnovela::dsp
