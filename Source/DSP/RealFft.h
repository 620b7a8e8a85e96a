#pragma once

#include <vector>

namespace tarnovela::dsp {

/// The Fourier transform of a real signal whose length is a power of two, from 32 up. Spectra are packed as the
/// framework packs them: the real and the imaginary part of bin k at 2k and 2k + 1, for k from 0 to size / 2.
/// Only `prepare` allocates.
class RealFft {
public:
    void prepare(int newSize);
    int size() const noexcept { return 2 * half; }

    /// `data` holds size() + 2 floats: the signal on the way in, its spectrum on the way out. Unscaled.
    void forward(float* data) noexcept;

    /// The way back, scaled by 1 / size() so that it undoes `forward`. The imaginary parts of the first and the last
    /// bin, which no real signal has, are ignored.
    void inverse(float* data) noexcept;

private:
    /// A complex sequence as two arrays of its parts, so that four neighbours fill one vector.
    struct Split {
        float* re;
        float* im;
    };

    /// A complex transform of `half` values, which its first stage reads through `input`, four at a time. It works
    /// in `x` and `y`, and returns which of them holds the result.
    template <typename Input> Split transform(const Input& input, Split x, Split y) const noexcept;

    Split bufferA() noexcept { return {work.data(), work.data() + stride}; }
    Split bufferB() noexcept { return {work.data() + 2 * stride, work.data() + 3 * stride}; }

    int half = 0;   ///< The length of the complex transform inside.
    int stride = 0; ///< Of `work`, which holds four arrays of `half` values and some room.
    std::vector<float> work;
    std::vector<float> stageTwiddles; ///< For each stage of four, the three twiddles of each butterfly.
    std::vector<float> binTwiddles;   ///< What joins the even and the odd samples' spectra: cosines, then −sines.
};

} // namespace tarnovela::dsp
