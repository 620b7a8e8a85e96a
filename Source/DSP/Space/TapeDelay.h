#pragma once

#include "DSP/Block.h"
#include "DSP/ControlClock.h"
#include "DSP/HostPosition.h"
#include "DSP/Lanes.h"
#include "DSP/QuickAdaaTanh.h"
#include "DSP/Random.h"
#include "DSP/Remembered.h"
#include "DSP/Space/TapeHeads.h"
#include "DSP/Space/WetDry.h"
#include "DSP/SvfSection.h"

#include <limits>

namespace tarnovela::dsp {

/// The uneven running of one channel's tape, with wow in one lane and flutter in the other: a sine that turns as
/// `RotatingSine` does, and noise that wanders as `SlowNoise` does, the two side by side.
class TapeWobble {
public:
    struct Setup {
        double rateHz, startPhase, noiseHz;
        std::uint32_t seed;
    };

    void prepare(const std::array<Setup, 2>& newSetups, double sampleRate) noexcept;

    /// The sines start again; the noise generators run on.
    void reset() noexcept;

    /// sineShare · sine + noiseShare · noise, with the noise rounded to single precision.
    Double2 next(Double2 sineShare, Double2 noiseShare) noexcept {
        const Double2 now = sineShare * sine + noiseShare * roundedToFloat(noise * noiseScale);
        moveOn(draw());
        return now;
    }

private:
    /// The state is always a sample ahead, so that the tape's next step need not wait for the sine and the noise.
    void moveOn(Double2 fresh) noexcept;
    Double2 draw() noexcept { return drawn = {random[0].next(), random[1].next()}; }
    void lookAgain(int lane) noexcept;

    std::array<Setup, 2> setups{};
    Double2 phase = 0.0, increment = 0.0, turnCos = 1.0, turnSin = 0.0, sine = 0.0, cosine = 1.0;
    std::array<Random, 2> random;
    Double2 noise = 0.0, noiseCoefficient = 1.0, noiseScale = 1.0;
    Double2 drawn = 0.0; ///< What the sample ahead took from the generators.
};

/// A tape echo. The heads stay where they are and the delay time sets the speed of the tape.
class TapeDelay {
public:
    static constexpr double shortestSeconds = 0.01;
    static constexpr double longestSeconds = 5.0;

    /// Without a song position the reverse heads run free.
    using Transport = HostPosition;

    /// The loop's gain. Drive makes quiet repeats louder, which is taken out here; without drive nothing would hold
    /// back a gain above 1.
    static float effectiveFeedback(float feedback, float driveDb) noexcept;

    void prepare(double rate);
    void reset() noexcept;
    void process(const Block& block, Transport transport) noexcept;

    /// Only the delay's fields are read, and of its times only `delayTimeSeconds`.
    SpaceSettings settings;

private:
    using Pair = std::array<double, maxChannels>;

    struct Controls {
        void prepare(double sampleRate) noexcept;
        void aimAt(const SpaceSettings& settings, double sampleRate) noexcept;
        std::array<Glide*, 12> all() noexcept;

        Glide speed; ///< In delay lengths per sample.
        Glide mix, onLevel, feedbackGain, reverseWeight, driveDb, ducking, wow, flutter;
        Glide hiCutHz, lowCutHz, age;
    };

    /// The gains around the saturation, worked out again only when the drive moves.
    struct DriveGains {
        void follow(double newDriveDb) noexcept;

        double driveDb = std::numeric_limits<double>::quiet_NaN();
        double drive = 1.0, makeUp = 1.0;
    };

    /// What every repeat goes through between the heads and the output, for both channels side by side.
    struct Playback {
        void updateFilters(const Controls& controls, double sampleRate) noexcept;
        void reset() noexcept;
        Double2 process(Double2 x, double age, const DriveGains& gains) noexcept;

        /// The same over a run, filter by filter, so that one sample's steps overlap the next sample's. False, with
        /// everything as it was, where a sample ran away, which `process` takes care of.
        template <typename Samples> bool processRun(std::span<Double2> run, const Samples& samples) noexcept;

        void clearLanes(xsimd::batch_bool<double, xsimd::sse2> runaway) noexcept;

        /// Speed, age, hi-cut and low-cut, as the filters were last designed for them.
        using FilterControls = std::array<double, 4>;
        std::optional<FilterControls> designedFor;

        BasicFirstOrderFilter<Double2> dark;
        BasicSvfSection<Double2> bump, hiCut, lowCut;
        QuickAdaaTanhPair drive;
    };

    /// Where one channel's heads read for one sample. The reads themselves wait, so that those of neighbouring samples,
    /// which do not depend on each other, overlap.
    struct PlannedReads {
        struct HeadRead {
            TapePlace place;
            float gain;
        };
        std::array<HeadRead, TapeHeads::count> heads;
        int headCount = 0;
        std::optional<TapePlace> repeats; ///< The reverse mode's forward read, weighted by `reverseWeight`.

        /// The newest sample that any of the reads reaches.
        std::int64_t lastSample() const noexcept;
    };

    /// What is left of a sample once its heads have found their places. The filters and the saturation of the repeats
    /// form a chain in which every step waits for the one before, so they run over a few samples in a row, where the
    /// chains of neighbouring samples overlap.
    struct Pending {
        int sampleInBlock = 0;
        std::int64_t tapeSample = 0;
        Pair input{};
        std::array<PlannedReads, maxChannels> reads{};
        DriveGains driveGains{};
        double age = 0.0, feedbackGain = 0.0, reverseWeight = 0.0, wet = 0.0, dry = 1.0;
    };

    struct Channel {
        Tape tape;
        TapeCursor repeatsCursor;
        TapeWobble wobble;
    };

    /// In delay lengths per sample.
    static double speedFor(const SpaceSettings& settings, double sampleRate) noexcept;

    void startBlankTape(DelayMode mode) noexcept;
    void updateControls(const Block& block, bool controlsMove) noexcept;
    bool isResting() const noexcept;
    void restFor(int numSamples) noexcept;
    TapeHeads::Grid gridAt(const Transport& transport, int sampleInBlock) noexcept;
    void processSample(const Block& block, int i) noexcept;
    void moveTape(Channel& channel) noexcept;
    void planReads(int channel, PlannedReads& planned) noexcept;
    bool reachesPending(const Pending& sample, int numChannels) const noexcept;
    double readTape(int channel, const PlannedReads& planned, double reverseWeight) const noexcept;
    void finishPending(const Block& block) noexcept;
    double nextDuckGain(double level) noexcept;
    void record(const Pending& sample, const Pair& echo, int numChannels) noexcept;
    TapeCursor freshCursor() const noexcept { return channels[0].tape.freshCursor(); }

    double sampleRate = defaultSampleRate;
    bool prepared = false;
    SincInterpolator sinc;
    std::array<Channel, maxChannels> channels;
    Playback playback;
    DriveGains driveGains;
    Remembered<WetDry, std::pair<double, double>> wetDry;
    TapeHeads heads;
    Controls controls;
    EnvelopeFollower duckEnvelope;
    ControlClock<16> filterClock;
    /// The filters change only on the clock's ticks, which finish what is pending.
    std::array<Pending, decltype(filterClock)::intervalSamples> pending{};
    int pendingCount = 0;
    std::optional<double> lastBeat; ///< Negative during a count-in.
    bool awaitingFirstBlock = true; ///< No block has played since the reset.
};

} // namespace tarnovela::dsp
