#include "DSP/Space/Tape.h"

#include "DSP/Lanes.h"
#include "DSP/Math.h"

#include <numeric>

namespace tarnovela::dsp {
namespace {

/// For a stop band at −100 dB.
constexpr double kaiserBeta = 10.06126;

// The floor and the ceiling without a call to the library, which the baseline instruction set would need.
std::int64_t floorOf(double x) noexcept {
    const auto whole = static_cast<std::int64_t>(x);
    return static_cast<double>(whole) > x ? whole - 1 : whole;
}

std::int64_t ceilOf(double x) noexcept {
    const auto whole = static_cast<std::int64_t>(x);
    return static_cast<double>(whole) < x ? whole + 1 : whole;
}

/// Weights at four places `steps` in a table, each a straight line between two entries, as
/// `SincInterpolator::weightAt` works them out one at a time. Steps beyond `lastEntry` are read there.
Float4 weightsAt(const float* table, int lastEntry, Double2 lowerSteps, Double2 upperSteps) noexcept {
    const Double2 last(static_cast<double>(lastEntry));
    lowerSteps = Double2{_mm_min_pd(lowerSteps, last)};
    upperSteps = Double2{_mm_min_pd(upperSteps, last)};
    const __m128i lowerEntries = _mm_cvttpd_epi32(lowerSteps), upperEntries = _mm_cvttpd_epi32(upperSteps);
    const Float4 share{_mm_movelh_ps(_mm_cvtpd_ps(lowerSteps - Double2{_mm_cvtepi32_pd(lowerEntries)}),
                                     _mm_cvtpd_ps(upperSteps - Double2{_mm_cvtepi32_pd(upperEntries)}))};

    // Each entry and the next one come in one load.
    const auto entryPair = [table](__m128i entries) {
        return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(table + _mm_cvtsi128_si32(entries))));
    };
    const __m128 first = _mm_movelh_ps(entryPair(lowerEntries), entryPair(_mm_srli_si128(lowerEntries, 4)));
    const __m128 second = _mm_movelh_ps(entryPair(upperEntries), entryPair(_mm_srli_si128(upperEntries, 4)));
    const Float4 below{_mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0))};
    const Float4 above{_mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1))};
    return below + share * (above - below);
}

/// The series of I0 in the square of half its argument, summed until a term adds less than `precision` of the sum. A
/// negative square gives the series that oscillates.
double besselSeries(double quarterSquare, double precision) noexcept {
    constexpr int mostTerms = 64;
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < mostTerms && std::abs(term) >= precision * std::abs(sum); ++k) {
        term = term * quarterSquare / (k * k);
        sum += term;
    }
    return sum;
}

/// The windowed sinc as a smooth function beyond its last zero crossing too, where the window's series turns into an
/// oscillating one, so that it can be differentiated right up to the edge. Differences divided by the square of a
/// small step need the window summed to the last bit.
double smoothKernel(double x) noexcept {
    constexpr double fullPrecision = 1e-17;
    const double t = x / SincInterpolator::zeroCrossings;
    const double window = besselSeries(kaiserBeta * kaiserBeta * (1.0 - t * t) / 4.0, fullPrecision);
    const double sinc = x == 0.0 ? 1.0 : std::sin(pi * x) / (pi * x);
    return sinc * window / besselI0(kaiserBeta);
}

} // namespace

double besselI0(double x) noexcept {
    constexpr double tablePrecision = 1e-12;
    return besselSeries(x * x / 4.0, tablePrecision);
}

SincInterpolator::SincInterpolator() noexcept {
    const double windowPeak = besselI0(kaiserBeta);
    sincTable[0] = 1.0f;
    for (int i = 1; i < zeroCrossings * stepsPerCrossing; ++i) {
        const double x = static_cast<double>(i) / stepsPerCrossing;
        const double t = x / zeroCrossings;
        const double window = besselI0(kaiserBeta * std::sqrt(1.0 - t * t)) / windowPeak;
        sincTable[i] = static_cast<float>(std::sin(pi * x) / (pi * x) * window);
    }

    // Central differences of a smooth function, far finer than the table's steps.
    constexpr double h = 1e-3;
    for (int row = 0; row <= stepsPerCrossing; ++row) {
        Row& entry = rows[row];
        for (int tap = 0; tap < taps; ++tap) {
            entry.weights[tap] = sincTable[std::abs((tap - (zeroCrossings - 1)) * stepsPerCrossing - row)];
            const double x = tap - (zeroCrossings - 1) - static_cast<double>(row) / stepsPerCrossing;
            const double below = smoothKernel(x - h), here = smoothKernel(x), above = smoothKernel(x + h);
            entry.slopes[tap] = static_cast<float>(x * (above - below) / (2.0 * h));
            entry.bends[tap] = static_cast<float>(x * x * (above - 2.0 * here + below) / (h * h));
        }
        const double sum = std::accumulate(entry.weights.begin(), entry.weights.end(), 0.0);
        for (Phase* terms : {&entry.weights, &entry.slopes, &entry.bends})
            for (float& term : *terms) term = static_cast<float>(term / sum);
        entry.sums = {std::accumulate(entry.slopes.begin(), entry.slopes.end(), 0.0f),
                      std::accumulate(entry.bends.begin(), entry.bends.end(), 0.0f)};
    }
}

float SincInterpolator::weightAt(double steps) const noexcept {
    if (!(steps < static_cast<double>(sincTable.size() - 1))) return 0.0f;
    const int i = static_cast<int>(steps);
    return sincTable[i] + static_cast<float>(steps - i) * (sincTable[i + 1] - sincTable[i]);
}

double SincInterpolator::readSinc(const SampleRing& ring, double index, double rate) const noexcept {
    if (rate < nearlyRateOne) return readNearRateOne(ring, index, rate);

    const std::int64_t base = floorOf(index);
    const double fraction = index - static_cast<double>(base);
    const double reach = zeroCrossings * rate;
    const int first = static_cast<int>(floorOf(fraction - reach)) + 1;
    const int count = static_cast<int>(ceilOf(reach + fraction)) - first;

    std::array<float, widestKernel> wrapped;
    const float* samples = ring.runAt(base + first, count);
    if (samples == nullptr) {
        for (int k = 0; k < count; ++k) wrapped[k] = ring[base + first + k];
        samples = wrapped.data();
    }

    // Even taps in one lane and odd ones in the other, so that neither sum waits for the last step of the other.
    const double stepsPerSample = stepsPerCrossing / rate;
    const auto steps = [&](Double2 places) { return xsimd::abs(places - fraction) * stepsPerSample; };
    // Beyond the last zero crossing all weights are 0, as they are from the guard entries on.
    constexpr int lastEntry = zeroCrossings * stepsPerCrossing;
    Double2 sum = 0.0, weightSum = 0.0;
    const auto add = [&](Double2 weights, Double2 x) {
        sum += weights * x;
        weightSum += weights;
    };
    int k = 0;
    // The places of the taps relative to the base, whole numbers and so exact.
    Double2 places{static_cast<double>(first), static_cast<double>(first + 1)};
    for (; k + floatLanes <= count; k += floatLanes, places += static_cast<double>(floatLanes)) {
        const __m128 weights = weightsAt(sincTable.data(), lastEntry, steps(places), steps(places + 2.0));
        const __m128 x = load4(samples + k);
        add(Double2{_mm_cvtps_pd(weights)}, Double2{_mm_cvtps_pd(x)});
        add(Double2{_mm_cvtps_pd(_mm_movehl_ps(weights, weights))}, Double2{_mm_cvtps_pd(_mm_movehl_ps(x, x))});
    }
    const auto weight = [&](int tap) { return weightAt(std::abs(first + tap - fraction) * stepsPerSample); };
    for (; k + 1 < count; k += 2) add({weight(k), weight(k + 1)}, {samples[k], samples[k + 1]});
    if (k < count) add({weight(k), 0.0}, {samples[k], 0.0});

    const double total = sumOfLanes(weightSum);
    return total > 1e-6 ? sumOfLanes(sum) / total : 0.0;
}

std::int64_t SincInterpolator::firstTap(double index, double rate) noexcept {
    const std::int64_t base = floorOf(index);
    if (rate < nearlyRateOne) return base - (zeroCrossings - 1);
    return base + floorOf(index - static_cast<double>(base) - zeroCrossings * rate) + 1;
}

double SincInterpolator::readNearRateOne(const SampleRing& ring, double index, double rate) const noexcept {
    const std::int64_t base = floorOf(index);
    const double steps = (index - static_cast<double>(base)) * stepsPerCrossing;
    const int row = std::min(static_cast<int>(steps), stepsPerCrossing - 1);
    const auto share = static_cast<float>(steps - row);

    const std::int64_t first = base - (zeroCrossings - 1);
    Phase wrapped;
    const float* samples = ring.runAt(first, taps);
    if (samples == nullptr) {
        for (int tap = 0; tap < taps; ++tap) wrapped[tap] = ring[first + tap];
        samples = wrapped.data();
    }

    const Row &below = rows[row], &above = rows[row + 1];
    const auto between = [share](Float4 low, Float4 high) { return sumOfLanes(low + share * (high - low)); };
    if (rate == 1.0) {
        Float4 low = 0.0f, high = 0.0f;
        for (int tap = 0; tap < taps; tap += floatLanes) {
            const Float4 x = load4(samples + tap);
            low += x * load4(below.weights.data() + tap);
            high += x * load4(above.weights.data() + tap);
        }
        return between(low, high);
    }

    // The second term is small enough to be taken at the row below.
    std::array<Float4, 5> terms{};
    for (int tap = 0; tap < taps; tap += floatLanes) {
        const Float4 x = load4(samples + tap);
        terms[0] += x * load4(below.weights.data() + tap);
        terms[1] += x * load4(above.weights.data() + tap);
        terms[2] += x * load4(below.slopes.data() + tap);
        terms[3] += x * load4(above.slopes.data() + tap);
        terms[4] += x * load4(below.bends.data() + tap);
    }
    // K(x/rate) = K(x) − stretch·x·K′(x) + stretch²/2·x²·K″(x) − …
    const double stretch = 1.0 - 1.0 / rate;
    const double once = -stretch, twice = stretch * stretch / 2.0;
    const auto sumBetween = [share](float low, float high) { return low + share * (high - low); };
    const double read = between(terms[0], terms[1]) + once * between(terms[2], terms[3]) + twice * sumOfLanes(terms[4]);
    const double weight = 1.0 + once * sumBetween(below.sums[0], above.sums[0]) + twice * below.sums[1];
    return read / weight;
}

void Tape::prepare(int minimumLength) {
    mainTrack.ring.prepare(minimumLength);
    repeatsTrack.ring.prepare(minimumLength);
    stamps.prepare(minimumLength);
}

void Tape::reset(double speed) noexcept {
    for (Recording* track : {&mainTrack, &repeatsTrack}) {
        if (track->silentSamples < track->ring.length()) track->ring.clear();
        track->silentSamples = track->ring.length();
    }
    newest = stamps.length() - 1;
    for (std::int64_t index = 0; index <= newest; ++index) stamps[index] = static_cast<double>(index - newest) * speed;
}

TapePlace Tape::locate(double offset, TapeCursor& cursor) const noexcept {
    const double position = stamps[newest] - offset;
    if (const std::optional<double> found = indexNearHint(position, cursor.hint)) return placeAt(*found, cursor);
    // Only a head found further afield can have come to the end of the tape.
    return keptOnTape(placeAt(findTapeIndex(position, cursor.hint), cursor), cursor);
}

TapePlace Tape::placeAt(double found, TapeCursor& cursor) const noexcept {
    const double rate =
        std::clamp(std::abs(found - cursor.lastIndex.value_or(found)), 1.0, SincInterpolator::fastestRate);
    // The kernel must not reach what has not been recorded yet.
    const double index = std::min(found, latestIndex(rate));
    cursor.lastIndex = index;
    return {index, rate};
}

/// A place whose kernel would reach what has been recorded over is held at the oldest samples still on the tape.
TapePlace Tape::keptOnTape(TapePlace wanted, TapeCursor& cursor) const noexcept {
    // The sample that the record head is about to record over is still there.
    const std::int64_t oldest = newest - mainTrack.ring.length();
    if (SincInterpolator::firstTap(wanted.index, wanted.rate) >= oldest) return wanted;

    // Held there, the head moves on with the end of the tape, a sample at a time.
    cursor.ranOut = true;
    const double index = std::min(static_cast<double>(oldest + SincInterpolator::zeroCrossings), latestIndex(1.0));
    cursor.lastIndex = index;
    return {index, 1.0};
}

double Tape::latestIndex(double rate) const noexcept {
    return static_cast<double>(newest - 1) - (SincInterpolator::zeroCrossings * rate + 1.0);
}

double Tape::indexBetween(double position, std::int64_t low, double lowStamp, double highStamp,
                          std::int64_t& hint) noexcept {
    hint = low;
    const double span = highStamp - lowStamp;
    return static_cast<double>(low) + (span > 0.0 ? (position - lowStamp) / span : 0.0);
}

/// A head moves little between samples, so it is looked for next to its last hit first: mostly it has moved on by
/// about a sample, forward or back, or not even that far. It is not looked for there so near the end of the tape that
/// a kernel might reach beyond it.
std::optional<double> Tape::indexNearHint(double position, std::int64_t& hint) const noexcept {
    if (position >= stamps[newest]) return static_cast<double>(newest);

    const std::int64_t oldestForAnyKernel =
        newest - mainTrack.ring.length() + 1 + static_cast<std::int64_t>(SincInterpolator::widestReach);
    const std::int64_t low = std::clamp(hint, oldestForAnyKernel, newest - 1);
    const double lowStamp = stamps[low], highStamp = stamps[low + 1];
    if (lowStamp <= position) {
        if (position < highStamp) return indexBetween(position, low, lowStamp, highStamp, hint);
        if (low + 2 <= newest && position < stamps[low + 2])
            return indexBetween(position, low + 1, highStamp, stamps[low + 2], hint);
    } else if (low > oldestForAnyKernel && stamps[low - 1] <= position) {
        return indexBetween(position, low - 1, stamps[low - 1], lowStamp, hint);
    }
    return std::nullopt;
}

/// Spreads out from the last hit before it bisects. `position` is before the newest stamp.
double Tape::findTapeIndex(double position, std::int64_t& hint) const noexcept {
    const std::int64_t oldest = newest - stamps.length() + 2;
    std::int64_t low = std::clamp(hint, oldest, newest - 1), high = low + 1;
    for (std::int64_t step = 1; low > oldest && stamps[low] > position; step *= 2) {
        high = low;
        low = std::max(low - step, oldest);
    }
    // Only a search that has come down this far needs the oldest stamp, which is long out of the cache.
    if (low == oldest && position <= stamps[oldest]) return static_cast<double>(oldest);
    for (std::int64_t step = 1; high < newest && stamps[high] <= position; step *= 2) {
        low = high;
        high = std::min(high + step, newest);
    }
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        (position >= stamps[middle] ? low : high) = middle;
    }
    return indexBetween(position, low, stamps[low], stamps[high], hint);
}

} // namespace tarnovela::dsp
