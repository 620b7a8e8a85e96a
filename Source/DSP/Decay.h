#pragma once

#include <cmath>

namespace tarnovela::dsp {

/// −60 dB: where a tail counts as over.
inline constexpr double tailEndGain = 0.001;

/// The gain per trip with which a loop dies away in `decaySeconds`.
inline double loopGainFor(double loopSeconds, double decaySeconds) noexcept {
    return std::pow(tailEndGain, loopSeconds / decaySeconds);
}

/// How long a loop with a gain below 1 is heard after its input has stopped.
inline double echoTailSeconds(double loopGain, double loopSeconds) noexcept {
    const double repeats = loopGain > tailEndGain ? std::log(tailEndGain) / std::log(loopGain) : 1.0;
    return (repeats + 1.0) * loopSeconds;
}

} // namespace tarnovela::dsp
