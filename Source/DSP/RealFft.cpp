#include "DSP/RealFft.h"

#include "DSP/Lanes.h"
#include "DSP/Math.h"

#include <bit>

namespace tarnovela::dsp {
namespace {

constexpr int smallestSize = 32;

/// Four complex values side by side.
struct Complex4 {
    Float4 re, im;
};

Complex4 operator+(Complex4 a, Complex4 b) noexcept { return {a.re + b.re, a.im + b.im}; }
Complex4 operator-(Complex4 a, Complex4 b) noexcept { return {a.re - b.re, a.im - b.im}; }
Complex4 operator*(Complex4 a, Complex4 b) noexcept { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
Complex4 timesI(Complex4 a) noexcept { return {-a.im, a.re}; }

Complex4 load(const float* re, const float* im, int index) noexcept { return {load4(re + index), load4(im + index)}; }
void store(float* re, float* im, int index, Complex4 value) noexcept {
    store4(re + index, value.re);
    store4(im + index, value.im);
}

/// The four outputs of a butterfly of four, before their twiddles.
std::array<Complex4, 4> butterfly(Complex4 a, Complex4 b, Complex4 c, Complex4 d) noexcept {
    const Complex4 sumAc = a + c, differenceAc = a - c, sumBd = b + d, turnedBd = timesI(b - d);
    return {sumAc + sumBd, differenceAc - turnedBd, sumAc - sumBd, differenceAc + turnedBd};
}

/// The stages of four take their twiddles from rows like these: w, w² and w³ for each butterfly.
struct TwiddleRows {
    TwiddleRows(const float* table, int butterflies) noexcept : first{table}, count{butterflies} {}
    const float* re(int power) const noexcept { return first + (2 * power - 2) * count; }
    const float* im(int power) const noexcept { return first + (2 * power - 1) * count; }
    const float* end() const noexcept { return first + 6 * count; }

    const float* first;
    int count;
};

/// Reads pairs of floats, as the packed spectrum holds them, into the two parts of four complex values.
Complex4 loadPairs(const float* pairs) noexcept {
    const Float4 low = load4(pairs), high = load4(pairs + 4);
    const Float4 evenOdd = xsimd::zip_lo(low, high), evenOddHigh = xsimd::zip_hi(low, high);
    return {xsimd::zip_lo(evenOdd, evenOddHigh), xsimd::zip_hi(evenOdd, evenOddHigh)};
}

void storePairs(float* pairs, Complex4 value) noexcept {
    store4(pairs, xsimd::zip_lo(value.re, value.im));
    store4(pairs + 4, xsimd::zip_hi(value.re, value.im));
}

/// Index `mirror` and the three below it, in reversed order: bins mirror, mirror − 1, mirror − 2 and mirror − 3.
Complex4 loadMirrored(const float* re, const float* im, int mirror) noexcept {
    const Complex4 values = load(re, im, mirror - 3);
    return {reversed(values.re), reversed(values.im)};
}

/// The real parts of e^(−2πi·k·turns) for k below `count`, then the imaginary parts.
void appendRotations(std::vector<float>& table, int count, double turns) {
    for (int k = 0; k < count; ++k) table.push_back(static_cast<float>(std::cos(twoPi * k * turns)));
    for (int k = 0; k < count; ++k) table.push_back(static_cast<float>(-std::sin(twoPi * k * turns)));
}

} // namespace

void RealFft::prepare(int newSize) {
    const auto size = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(newSize, smallestSize))));
    half = size / 2;
    stride = half + floatLanes;
    work.assign(4 * stride, 0.0f);

    stageTwiddles.clear();
    for (int length = half; length >= 4; length /= 4)
        for (int power = 1; power <= 3; ++power) appendRotations(stageTwiddles, length / 4, power / double(length));
    binTwiddles.clear();
    appendRotations(binTwiddles, half, 1.0 / size);
}

/// Stockham's form, which needs no reordering: each stage reads one buffer and writes the other.
template <typename Input> RealFft::Split RealFft::transform(const Input& input, Split x, Split y) const noexcept {
    // The first stage has butterflies of adjacent inputs, four of them to a vector, and a transposed output.
    TwiddleRows rows{stageTwiddles.data(), half / 4};
    for (int p = 0; p < rows.count; p += floatLanes) {
        const auto [a, b, c, d] =
            butterfly(input(p), input(p + rows.count), input(p + 2 * rows.count), input(p + 3 * rows.count));
        const Complex4 twiddled[] = {a, b * load(rows.re(1), rows.im(1), p), c * load(rows.re(2), rows.im(2), p),
                                     d * load(rows.re(3), rows.im(3), p)};
        const auto re = transposed(twiddled[0].re, twiddled[1].re, twiddled[2].re, twiddled[3].re);
        const auto im = transposed(twiddled[0].im, twiddled[1].im, twiddled[2].im, twiddled[3].im);
        for (int lane = 0; lane < floatLanes; ++lane) store(x.re, x.im, 4 * (p + lane), {re[lane], im[lane]});
    }

    // Later stages work on runs of at least four values that share their twiddles.
    int length = half / 4, run = 4;
    for (; length >= 4; length /= 4, run *= 4) {
        rows = {rows.end(), length / 4};
        for (int p = 0; p < rows.count; ++p) {
            const auto twiddle = [&](int power) { return Complex4{rows.re(power)[p], rows.im(power)[p]}; };
            const Complex4 w1 = twiddle(1), w2 = twiddle(2), w3 = twiddle(3);
            for (int q = 0; q < run; q += floatLanes) {
                const auto quarter = [&](int k) { return load(x.re, x.im, q + run * (p + k * rows.count)); };
                const auto [a, b, c, d] = butterfly(quarter(0), quarter(1), quarter(2), quarter(3));
                const int out = q + run * 4 * p;
                store(y.re, y.im, out, a);
                store(y.re, y.im, out + run, b * w1);
                store(y.re, y.im, out + 2 * run, c * w2);
                store(y.re, y.im, out + 3 * run, d * w3);
            }
        }
        std::swap(x, y);
    }

    // An odd power of two ends with a stage of two.
    if (length == 2) {
        for (int q = 0; q < run; q += floatLanes) {
            const Complex4 a = load(x.re, x.im, q), b = load(x.re, x.im, q + run);
            store(y.re, y.im, q, a + b);
            store(y.re, y.im, q + run, a - b);
        }
        std::swap(x, y);
    }
    return x;
}

/// The even samples are the real part of a complex signal of half the length, the odd ones its imaginary part. Bin k
/// of the whole is then made from bins k and half − k of that.
void RealFft::forward(float* data) noexcept {
    const Split z = transform([data](int n) { return loadPairs(data + 2 * n); }, bufferA(), bufferB());
    z.re[half] = z.re[0];
    z.im[half] = z.im[0];

    for (int k = 0; k < half; k += floatLanes) {
        const Complex4 here = load(z.re, z.im, k), there = loadMirrored(z.re, z.im, half - k);
        const Complex4 even{(here.re + there.re) * 0.5f, (here.im - there.im) * 0.5f};
        const Complex4 odd{(here.im + there.im) * 0.5f, (there.re - here.re) * 0.5f};
        storePairs(data + 2 * k, even + odd * load(binTwiddles.data(), binTwiddles.data() + half, k));
    }
    data[2 * half] = z.re[0] - z.im[0];
    data[2 * half + 1] = 0.0f;
}

/// `forward` undone: the two spectra are parted again and joined as one of half the length, which an inverse transform
/// turns into the even and the odd samples.
void RealFft::inverse(float* data) noexcept {
    const Split bins = bufferA();
    for (int k = 0; k < half; k += floatLanes) store(bins.re, bins.im, k, loadPairs(data + 2 * k));
    bins.re[half] = data[2 * half];
    bins.im[0] = bins.im[half] = 0.0f;

    const Split joined = bufferB();
    const auto scale = static_cast<float>(1.0 / size());
    for (int k = 0; k < half; k += floatLanes) {
        const Complex4 here = load(bins.re, bins.im, k), there = loadMirrored(bins.re, bins.im, half - k);
        const Complex4 even{here.re + there.re, here.im - there.im};
        const Complex4 twiddle = load(binTwiddles.data(), binTwiddles.data() + half, k);
        const Complex4 odd = Complex4{here.re - there.re, here.im + there.im} * Complex4{twiddle.re, -twiddle.im};
        store(joined.re, joined.im, k, {(even.re - odd.im) * scale, (even.im + odd.re) * scale});
    }

    // With its parts swapped, a forward transform is an inverse one.
    const auto fromJoined = [joined](int k) { return load(joined.im, joined.re, k); };
    const Split swapped = transform(fromJoined, {bins.im, bins.re}, {joined.im, joined.re});
    for (int n = 0; n < half; n += floatLanes) storePairs(data + 2 * n, {load4(swapped.im + n), load4(swapped.re + n)});
}

namespace {

/// Below this half size, the whole signal is transformed as it is.
constexpr int smallestSplitHalf = 128;

} // namespace

void EvenFft::prepare(int newSize) {
    half = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(newSize, 2 * smallestSize)))) / 2;
    if (half < smallestSplitHalf) {
        evenSamples.reset();
        wholeTransform.prepare(2 * half);
        evens.assign(2 * half + 2, 0.0f);
        return;
    }

    const int quarter = half / 2;
    evenSamples = std::make_unique<EvenFft>();
    evenSamples->prepare(half);
    evens.assign(quarter + 1, 0.0f);
    oddTransform.prepare(quarter);
    odds.assign(quarter + 2, 0.0f);
    oddSpectrum.assign(quarter + 1, 0.0f);
    cosines.resize(quarter / 2);
    sines.resize(quarter / 2);
    for (int k = 0; k < quarter / 2; ++k) {
        cosines[k] = static_cast<float>(std::cos(pi * k / (2.0 * quarter)));
        sines[k] = static_cast<float>(std::sin(pi * k / (2.0 * quarter)));
    }
}

/// With M = size() / 2, X[k] = E[k] + O[k] and X[M − k] = E[k] − O[k], where E is the even samples' spectrum and O
/// the odd samples' cosines at the odd half steps, each for k up to M / 2.
void EvenFft::transform(float* data, float gain) noexcept {
    if (!evenSamples) {
        transformWhole(data, gain);
        return;
    }
    splitInto(data);
    evenSamples->transform(evens.data(), gain);
    halfStepCosines();
    join(data, gain);
}

/// The odd samples u[r] go into the order u[0], u[2], u[4] … u[5], u[3], u[1].
void EvenFft::splitInto(const float* data) noexcept {
    const int quarter = half / 2;
    for (int r = 0; 4 * r < half; r += floatLanes) {
        const float* x = data + 4 * r;
        const auto [first, second, third, fourth] = transposed(load4(x), load4(x + 4), load4(x + 8), load4(x + 12));
        store4(&evens[2 * r], xsimd::zip_lo(first, third));
        store4(&evens[2 * r + floatLanes], xsimd::zip_hi(first, third));
        store4(&odds[r], second);
        store4(&odds[quarter - floatLanes - r], reversed(fourth));
    }
    evens[quarter] = data[half];
}

/// Makhoul's way: the cosines of a reordered signal at the odd half steps are the real parts of its spectrum turned
/// by a quarter of a bin.
void EvenFft::halfStepCosines() noexcept {
    const int quarter = half / 2;
    oddTransform.forward(odds.data());
    for (int k = 0; k < quarter / 2; k += floatLanes) {
        const Float4 low = load4(&odds[2 * k]), high = load4(&odds[2 * k + floatLanes]);
        const Float4 mixedLow = xsimd::zip_lo(low, high), mixedHigh = xsimd::zip_hi(low, high);
        const Float4 re = xsimd::zip_lo(mixedLow, mixedHigh), im = xsimd::zip_hi(mixedLow, mixedHigh);
        const Float4 cosine = load4(&cosines[k]), sine = load4(&sines[k]);
        store4(&oddSpectrum[k], cosine * re + sine * im);
        // Bin quarter − k is the conjugate of bin k, turned by the complementary angle.
        store4(&oddSpectrum[quarter - (floatLanes - 1) - k], reversed(sine * re - cosine * im));
    }
    oddSpectrum[quarter / 2] = odds[quarter] * static_cast<float>(std::sqrt(0.5));
}

void EvenFft::join(float* data, float gain) noexcept {
    const int quarter = half / 2;
    const Float4 oddGain(2.0f * gain);
    for (int k = 0; k < quarter; k += floatLanes) {
        const Float4 even = load4(&evens[k]), odd = oddGain * load4(&oddSpectrum[k]);
        store4(data + k, even + odd);
        store4(data + half - (floatLanes - 1) - k, reversed(even - odd));
    }
    data[quarter] = evens[quarter];
}

void EvenFft::transformWhole(float* data, float gain) noexcept {
    for (int n = 0; n <= half; ++n) evens[n] = data[n];
    for (int n = half + 1; n < 2 * half; ++n) evens[n] = data[2 * half - n];
    wholeTransform.forward(evens.data());
    for (int k = 0; k <= half; ++k) data[k] = evens[2 * k] * gain;
}

} // namespace tarnovela::dsp
