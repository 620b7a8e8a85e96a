#include "DSP/Space/Tape.h"

#include "DSP/Lanes.h"
#include "DSP/Math.h"

#include <numeric>

namespace tarnovela::dsp {
namespace {

/// For a stop band at −100 dB.
constexpr double kaiserBeta = 10.06126;

} // namespace

double besselI0(double x) noexcept {
    const double quarterSquare = x * x / 4.0;
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 64 && term >= 1e-12 * sum; ++k) {
        term = term * quarterSquare / (k * k);
        sum += term;
    }
    return sum;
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

    for (int row = 0; row <= stepsPerCrossing; ++row) {
        Phase& phase = phases[row];
        for (int tap = 0; tap < taps; ++tap)
            phase[tap] = sincTable[std::abs((tap - (zeroCrossings - 1)) * stepsPerCrossing - row)];
        const double sum = std::accumulate(phase.begin(), phase.end(), 0.0);
        for (float& weight : phase) weight = static_cast<float>(weight / sum);
    }
}

float SincInterpolator::weightAt(double steps) const noexcept {
    if (!(steps < static_cast<double>(sincTable.size() - 1))) return 0.0f;
    const int i = static_cast<int>(steps);
    return sincTable[i] + static_cast<float>(steps - i) * (sincTable[i + 1] - sincTable[i]);
}

double SincInterpolator::readSinc(const SampleRing& ring, double index, double rate) const noexcept {
    if (rate < nearlyRateOne) return readAtRateOne(ring, index);

    const auto base = static_cast<std::int64_t>(std::floor(index));
    const double fraction = frac(index);
    const double reach = zeroCrossings * rate;
    const int first = static_cast<int>(std::floor(fraction - reach)) + 1;
    const int count = ceilToInt(reach + fraction) - first;

    std::array<float, widestKernel> wrapped;
    const float* samples = ring.runAt(base + first, count);
    if (samples == nullptr) {
        for (int k = 0; k < count; ++k) wrapped[k] = ring[base + first + k];
        samples = wrapped.data();
    }

    // Two taps at a time, so that neither sum waits for the last step of the other.
    const double stepsPerSample = stepsPerCrossing / rate;
    const auto weight = [&](int k) { return weightAt(std::abs(first + k - fraction) * stepsPerSample); };
    Double2 sum = 0.0, weightSum = 0.0;
    int k = 0;
    for (; k + 1 < count; k += 2) {
        const Double2 weights{weight(k), weight(k + 1)};
        sum += weights * Double2{samples[k], samples[k + 1]};
        weightSum += weights;
    }
    if (k < count) {
        const Double2 weights{weight(k), 0.0};
        sum += weights * Double2{samples[k], 0.0};
        weightSum += weights;
    }
    const double total = sumOfLanes(weightSum);
    return total > 1e-6 ? sumOfLanes(sum) / total : 0.0;
}

double SincInterpolator::readAtRateOne(const SampleRing& ring, double index) const noexcept {
    // The floor without a call to the library, which the baseline instruction set would need.
    auto base = static_cast<std::int64_t>(index);
    if (static_cast<double>(base) > index) --base;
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

    Float4 below = 0.0f, above = 0.0f;
    for (int tap = 0; tap < taps; tap += floatLanes) {
        const Float4 x = load4(samples + tap);
        below += x * load4(phases[row].data() + tap);
        above += x * load4(phases[row + 1].data() + tap);
    }
    return sumOfLanes(below + share * (above - below));
}

void Tape::prepare(int minimumLength) {
    mainTrack.prepare(minimumLength);
    repeatsTrack.prepare(minimumLength);
    stamps.prepare(minimumLength);
}

void Tape::reset(double speed) noexcept {
    mainTrack.clear();
    repeatsTrack.clear();
    newest = stamps.length() - 1;
    for (std::int64_t index = 0; index <= newest; ++index) stamps[index] = static_cast<double>(index - newest) * speed;
}

void Tape::advance(double distance) noexcept {
    const double position = stamps[newest] + distance;
    stamps[++newest] = position;
}

void Tape::follow(const Tape& leader) noexcept { stamps[++newest] = leader.stamps[leader.newest]; }

void Tape::record(double main, double reversedRepeats) noexcept {
    mainTrack[newest] = static_cast<float>(main);
    repeatsTrack[newest] = static_cast<float>(reversedRepeats);
}

double Tape::readHead(Track track, double offset, TapeCursor& cursor, const SincInterpolator& sinc) const noexcept {
    const double found = findTapeIndex(stamps[newest] - offset, cursor.hint);
    const double rate =
        std::clamp(std::abs(found - cursor.lastIndex.value_or(found)), 1.0, SincInterpolator::fastestRate);

    // The kernel must not reach what has not been recorded yet.
    const double latest = static_cast<double>(newest - 1) - (SincInterpolator::zeroCrossings * rate + 1.0);
    const double index = std::min(found, latest);
    cursor.lastIndex = index;
    return sinc.readSinc(track == Track::main ? mainTrack : repeatsTrack, index, rate);
}

/// A head moves little between samples, so the search spreads out from its last hit before it bisects.
double Tape::findTapeIndex(double position, std::int64_t& hint) const noexcept {
    const std::int64_t oldest = newest - stamps.length() + 2;
    if (position >= stamps[newest]) return static_cast<double>(newest);
    if (position <= stamps[oldest]) return static_cast<double>(oldest);

    std::int64_t low = std::clamp(hint, oldest, newest - 1);
    std::int64_t high = low + 1;
    for (std::int64_t step = 1; low > oldest && stamps[low] > position; step *= 2) {
        high = low;
        low = std::max(low - step, oldest);
    }
    for (std::int64_t step = 1; high < newest && stamps[high] <= position; step *= 2) {
        low = high;
        high = std::min(high + step, newest);
    }
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        (position >= stamps[middle] ? low : high) = middle;
    }

    hint = low;
    const double span = stamps[high] - stamps[low];
    return static_cast<double>(low) + (span > 0.0 ? (position - stamps[low]) / span : 0.0);
}

} // namespace tarnovela::dsp
