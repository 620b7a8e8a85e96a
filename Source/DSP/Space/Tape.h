#pragma once

#include "DSP/Lanes.h"
#include "DSP/SampleRing.h"

#include <array>
#include <cstdint>
#include <optional>

namespace tarnovela::dsp {

/// The modified Bessel function of order zero, from which a Kaiser window is made.
double besselI0(double x) noexcept;

/// Reads between samples through a Kaiser-windowed sinc, so that a repeat loses no treble to the interpolation.
class SincInterpolator {
public:
    static constexpr int zeroCrossings = 16;
    static constexpr double fastestRate = 3.0;
    /// How far the kernel reaches to either side of the index at most.
    static constexpr double widestReach = zeroCrossings * fastestRate;

    SincInterpolator() noexcept;

    /// `rate` is 1..fastestRate. Reading faster stretches the kernel, which takes out what would alias.
    double readSinc(const SampleRing& ring, double index, double rate) const noexcept;

    /// The oldest sample that `readSinc` takes in.
    static std::int64_t firstTap(double index, double rate) noexcept;

private:
    static constexpr int stepsPerCrossing = 256;
    static constexpr int taps = 2 * zeroCrossings;
    static constexpr int widestKernel = static_cast<int>(2 * zeroCrossings * fastestRate) + 2;

    /// Up to this rate the stretched kernel is taken as the rate-1 kernel plus two terms of its Taylor series in the
    /// stretch. That reads even white noise within about −100 dB of the stretched kernel, and the wow of a tape keeps
    /// nearly every read this close to rate 1.
    static constexpr double nearlyRateOne = 1.004;

    /// The kernel at one fraction of a sample, from the tap 15 samples before the index to the one 16 after it.
    using Phase = std::array<float, taps>;

    /// With x the distance of a tap from the index, the weight K(x) and the terms x·K′(x) and x²·K″(x), which tell
    /// how it changes as the kernel is stretched. Each is scaled by the sum of the weights, and `sums` holds the sums
    /// of the two terms scaled alike.
    struct Row {
        Phase weights, slopes, bends;
        std::array<float, 2> sums;
    };

    float weightAt(double steps) const noexcept;
    double readNearRateOne(const SampleRing& ring, double index, double rate) const noexcept;

    std::array<float, zeroCrossings * stepsPerCrossing + 2> sincTable{};

    /// At rate 1 every tap's weight is a straight line between two neighbouring phases, so the weights for any
    /// fraction lie between two rows.
    std::array<Row, stepsPerCrossing + 1> rows{};
};

/// Where a head last read on one channel.
struct TapeCursor {
    std::int64_t hint = 0;
    std::optional<double> lastIndex;
    /// The head has wanted tape older than the oldest sample still on it, and has been held at that sample instead.
    bool ranOut = false;
};

/// Where on a tape a head reads next, and how fast it has moved there.
struct TapePlace {
    double index, rate;

    /// The newest sample that the kernel reaches.
    std::int64_t lastSample() const noexcept {
        return static_cast<std::int64_t>(index + SincInterpolator::zeroCrossings * rate) + 1;
    }
};

/// One channel's tape. Each sample is stamped with how far the tape had run when it was recorded, in delay lengths. A
/// head asks for a place on the tape rather than for a time, so a change of speed bends the pitch as on a machine.
class Tape {
public:
    enum class Track {
        main,           ///< The input and the forward feedback.
        reversedRepeats ///< The feedback of the reverse mode, which must not be reversed again.
    };

    void prepare(int minimumLength);

    /// Blank, as if it had always run at `speed`.
    void reset(double speed) noexcept;

    /// Moves on to a new sample, which is then read around and at last recorded.
    void advance(double distance) noexcept {
        const double position = stamps[newest] + distance;
        stamps[++newest] = position;
    }

    /// Moves on by `numSamples` samples at a steady speed, and records silence.
    void runBlank(double distance, int numSamples) noexcept {
        for (int i = 0; i < numSamples; ++i) {
            advance(distance);
            record(0.0, 0.0);
        }
    }

    /// Moves on to a new sample, at the same place as `leader`.
    void follow(const Tape& leader) noexcept { stamps[++newest] = leader.stamps[leader.newest]; }

    /// `offset` is the head's distance behind the record head.
    double readHead(Track track, double offset, TapeCursor& cursor, const SincInterpolator& sinc) const noexcept {
        return read(track, locate(offset, cursor), sinc);
    }

    /// The same in two steps, so that what the read needs can be recorded in between. The place lies on the tape,
    /// with all that its kernel reaches.
    TapePlace locate(double offset, TapeCursor& cursor) const noexcept;
    double read(Track track, TapePlace place, const SincInterpolator& sinc) const noexcept {
        return sinc.readSinc(track == Track::main ? mainTrack.ring : repeatsTrack.ring, place.index, place.rate);
    }

    void record(double main, double reversedRepeats) noexcept { recordAt(newest, main, reversedRepeats); }

    /// Into a sample that the tape has moved past already.
    void recordAt(std::int64_t sample, double main, double reversedRepeats) noexcept {
        mainTrack.record(sample, main);
        repeatsTrack.record(sample, reversedRepeats);
    }

    std::int64_t newestSample() const noexcept { return newest; }

    /// For a head that is about to read for the first time.
    TapeCursor freshCursor() const noexcept { return {newest, std::nullopt}; }

private:
    TapePlace placeAt(double found, TapeCursor& cursor) const noexcept;
    TapePlace keptOnTape(TapePlace wanted, TapeCursor& cursor) const noexcept;
    double latestIndex(double rate) const noexcept;
    static double indexBetween(double position, std::int64_t low, double lowStamp, double highStamp,
                               std::int64_t& hint) noexcept;
    std::optional<double> indexNearHint(double position, std::int64_t& hint) const noexcept;
    double findTapeIndex(double position, std::int64_t& hint) const noexcept;

    /// A track that knows when it holds nothing but silence all the way round, so that more silence need not be
    /// written into it. The reverse mode's track is silent whenever another mode plays, and both are while the delay
    /// rests; writing that silence would only push other work out of the cache.
    struct Recording {
        void record(std::int64_t sample, double value) noexcept {
            const auto x = static_cast<float>(value);
            if (x == 0.0f && silentSamples >= ring.length()) return;
            ring[sample] = x;
            silentSamples = x == 0.0f ? silentSamples + 1 : 0;
        }

        SampleRing ring;
        std::int64_t silentSamples = 0; ///< How many of the latest samples hold 0.
    };

    Recording mainTrack, repeatsTrack;
    BasicSampleRing<double> stamps;
    std::int64_t newest = 0;
};

} // namespace tarnovela::dsp
