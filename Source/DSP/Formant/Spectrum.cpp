#include "DSP/Formant/Spectrum.h"

#include "DSP/Math.h"

namespace tarnovela::dsp {

void makeHannWindow(std::vector<float>& window, int length) {
    window.resize(length);
    for (int i = 0; i < length; ++i) window[i] = static_cast<float>(0.5 - 0.5 * std::cos(twoPi * i / length));
}

void warpSpectrum(std::span<const float> source, double ratio, std::span<float> destination) noexcept {
    const int last = static_cast<int>(source.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        const double position = std::min<double>(i / ratio, last);
        const auto below = static_cast<int>(position);
        destination[i] =
            static_cast<float>(crossfade<double>(source[below], source[std::min(below + 1, last)], position - below));
    }
}

} // namespace tarnovela::dsp
