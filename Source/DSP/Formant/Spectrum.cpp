/*
 * Helpers for work on spectra: a window, a soft limit in decibels for one value or four, and a
 * stretch along the frequency axis. They keep no state.
 */
#include "DSP/Formant/Spectrum.h"

#include "DSP/Math.h"

namespace tarnovela::dsp {

void makeHannWindow(std::vector<float>& window, int length) {
    window.resize(length);
    // Dividing by `length` and not `length - 1` makes the window periodic, so its squares at
    // quarter-length steps add up to a constant.
    for (int i = 0; i < length; ++i) window[i] = static_cast<float>(0.5 - 0.5 * std::cos(twoPi * i / length));
}

float softLimited(float db, float limitDb) noexcept {
    const float kneeDb = 0.6f * limitDb;
    if (std::abs(db) <= kneeDb) return db;

    const float roomDb = limitDb - kneeDb;
    // The bend starts with slope 1 at the knee. With a limit of 18 the knee is 10.8, and 18 dB
    // comes out as about 16.3.
    return std::copysign(kneeDb + roomDb * std::tanh((std::abs(db) - kneeDb) / roomDb), db);
}

Float4 softLimitedGain(Float4 db, Float4 limitDb) noexcept {
    constexpr float nepersPerDb = 0.11512925f;
    const Float4 kneeDb = 0.6f * limitDb, sizeDb = xsimd::abs(db);
    const auto straight = sizeDb <= kneeDb;

    // Most bins stay below the knee, and the bend costs a hyperbolic tangent.
    Float4 limitedDb = db;
    if (!xsimd::all(straight)) {
        const Float4 roomDb = limitDb - kneeDb;
        limitedDb =
            xsimd::select(straight, db, xsimd::copysign(kneeDb + roomDb * xsimd::tanh((sizeDb - kneeDb) / roomDb), db));
    }
    // The factor is ln(10) / 20, so 20 dB becomes a gain of 10.
    return xsimd::exp(limitedDb * nepersPerDb);
}

void warpSpectrum(std::span<const float> source, double ratio, std::span<float> destination) noexcept {
    const int last = static_cast<int>(source.size()) - 1;
    const auto warpedAt = [&](double position) {
        const auto below = static_cast<int>(position);
        return crossfade<double>(source[below], source[std::min(below + 1, last)], position - below);
    };

    // Two bins to a division, which is what takes the time.
    int i = 0;
    for (; i < last; i += 2) {
        const Double2 indices{static_cast<double>(i), static_cast<double>(i + 1)};
        // At a ratio of 2, bin 100 reads bin 50, which moves peaks up. At 0.5 the positions run
        // past the end, where the last bin is held.
        const auto [here, next] = lanesOf(xsimd::min(indices / Double2(ratio), Double2(static_cast<double>(last))));
        destination[i] = static_cast<float>(warpedAt(here));
        destination[i + 1] = static_cast<float>(warpedAt(next));
    }
    for (; i <= last; ++i) destination[i] = static_cast<float>(warpedAt(std::min<double>(i / ratio, last)));
}

} // namespace tarnovela::dsp
