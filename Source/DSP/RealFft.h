#pragma once

#include <memory>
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

/// The transform of a real signal that is even, x[n] = x[size − n]: its spectrum is real and even as well, so both are
/// held as their first size / 2 + 1 values. It costs about what a real transform of half the size does. The sizes are
/// powers of two from 64 up. Only `prepare` allocates.
class EvenFft {
public:
    void prepare(int newSize);
    int size() const noexcept { return 2 * half; }

    /// `data` holds size() / 2 + 1 values: the signal's on the way in, its spectrum's times `gain` on the way out.
    /// Unscaled otherwise, so that with a gain of 1 / size() it undoes itself.
    void transform(float* data, float gain = 1.0f) noexcept;

private:
    /// The even samples are an even signal of half the length; the odd ones need a transform of cosines at the odd
    /// half steps, which a real transform of a quarter of the size gives once they are reordered.
    void splitInto(const float* data) noexcept;
    void halfStepCosines() noexcept;
    void join(float* data, float gain) noexcept;

    void transformWhole(float* data, float gain) noexcept;

    int half = 0;
    std::unique_ptr<EvenFft> evenSamples; ///< Null where the whole signal is small enough to transform directly.
    std::vector<float> evens;             ///< The even samples, then their spectrum.
    RealFft oddTransform;
    std::vector<float> odds;           ///< The odd samples reordered, then their real transform.
    std::vector<float> cosines, sines; ///< Of the odd transform's quarter turn.
    std::vector<float> oddSpectrum;    ///< The odd samples' cosines at the odd half steps.
    RealFft wholeTransform;            ///< For the smallest sizes.
};

} // namespace tarnovela::dsp
