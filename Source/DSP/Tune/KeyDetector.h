#pragma once

#include "DSP/Published.h"
#include "DSP/Tune/PitchClass.h"

#include <array>
#include <optional>

namespace tarnovela::dsp {

/// A weight for each pitch class.
using Chroma = std::array<float, pitchClassCount>;

struct KeyEstimate {
    int tonic = 0; ///< A pitch class.
    bool minor = false;
    float strength = 0.0f; ///< The correlation with the key's profile, −1..1.
};

/// The correlation of `chroma`, counted from `tonic`, with a key profile.
float keyProfileScore(const Chroma& chroma, const Chroma& profile, int tonic) noexcept;

/// Remembers for how long each pitch class was sung. The audio thread adds; any thread may ask.
class KeyDetector {
public:
    /// Older notes fade only as new ones are sung, so a pause loses nothing.
    void add(float pitch, float confidence, float level, float seconds) noexcept;

    Chroma chroma() const noexcept;

    /// Nothing until enough has been sung.
    std::optional<KeyEstimate> estimate() const noexcept;

private:
    std::array<Published<float>, pitchClassCount> sungSeconds{};
};

} // namespace tarnovela::dsp
