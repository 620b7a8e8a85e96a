#include "DSP/QuickAdaaTanh.h"

#include <cmath>

namespace tarnovela::dsp {
namespace {

// ln cosh x = |x| − ln 2 + log(1 + e^(−2|x|)), and the last part is what the table holds: a Taylor polynomial around
// each multiple of 1/8, for the sizes within 1/16 of it. The nearest singularities lie at ±iπ/2, so each further power
// gains a factor of 25, and the 12th power leaves less than 1e-19. The first row starts at 0 itself, where the result
// has to be 0 exactly: the clipper keeps it for a channel that has had nothing but silence.
constexpr int rowsPerUnit = 8;
constexpr int degree = 12;

/// From within 1/16 of this on, log(1 + e^(−2|x|)) is below an ulp of |x|, and the last row, all zeros, stands for it.
constexpr double tableEnd = 20.0;
constexpr int rowCount = static_cast<int>(tableEnd) * rowsPerUnit;

struct Row {
    std::array<double, degree + 1> coefficients{};
    double middle = tableEnd;
};

using Table = std::array<Row, rowCount + 1>;

/// With p = 1/(1 + e^(2a)), the first derivative of log(1 + e^(−2a)) is −2p, and p′ = −2p(1 − p): so each derivative
/// is a polynomial in p, and the next one follows from it.
Row rowAround(double middle) {
    const double p = 1.0 / (1.0 + std::exp(2.0 * middle));
    std::array<double, degree + 2> derivative{}; // Coefficients of the powers of p.
    derivative[1] = -2.0;

    Row row;
    row.middle = middle;
    row.coefficients[0] = std::log1p(std::exp(-2.0 * middle));
    double factorial = 1.0;
    for (int k = 1; k <= degree; ++k) {
        factorial *= k;
        double value = 0.0;
        for (int j = k; j >= 0; --j) value = value * p + derivative[j];
        row.coefficients[k] = value / factorial;

        std::array<double, degree + 2> next{};
        for (int j = 1; j <= k + 1; ++j) next[j] = -2.0 * (j * derivative[j] - (j - 1) * derivative[j - 1]);
        derivative = next;
    }
    return row;
}

const Table table = [] {
    Table rows{};
    for (int row = 0; row < rowCount; ++row) rows[row] = rowAround(static_cast<double>(row) / rowsPerUnit);
    return rows;
}();

} // namespace

Double2 QuickAdaaTanhPair::logCosh(Double2 x) noexcept {
    const Double2 size = xsimd::abs(x);
    // A NaN or an infinity lands on the last row, and passes on to the result through `size`.
    const Double2 within = xsimd::select(size < tableEnd, size, Double2(tableEnd));
    const __m128i rows = _mm_cvttpd_epi32(within * static_cast<double>(rowsPerUnit) + 0.5); // The nearest row.
    const Row& left = table[_mm_cvtsi128_si32(rows)];
    const Row& right = table[_mm_cvtsi128_si32(_mm_shuffle_epi32(rows, 1))];

    std::array<Double2, degree + 1> coefficients;
    for (std::size_t k = 0; k < coefficients.size(); ++k)
        coefficients[k] = Double2{left.coefficients[k], right.coefficients[k]};
    const Double2 offset = within - Double2{left.middle, right.middle};
    return adaa::polynomial(offset, coefficients) + size - std::numbers::ln2;
}

} // namespace tarnovela::dsp
