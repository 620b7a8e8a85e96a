#pragma once

#include "DSP/AdaaTanh.h"
#include "DSP/Block.h"
#include "DSP/ControlClock.h"
#include "DSP/HostPosition.h"
#include "DSP/Lfo.h"
#include "DSP/Random.h"
#include "DSP/Remembered.h"
#include "DSP/Space/TapeHeads.h"
#include "DSP/Space/WetDry.h"
#include "DSP/SvfSection.h"

#include <limits>

namespace tarnovela::dsp {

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

    /// The uneven running of the tape: a rotating part, and noise.
    struct Wobble {
        double next(double sineShare, double noiseShare) noexcept;

        RotatingSine rotation;
        SlowNoise noise;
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
        void clearLanes(xsimd::batch_bool<double, xsimd::sse2> runaway) noexcept;

        /// Speed, age, hi-cut and low-cut, as the filters were last designed for them.
        using FilterControls = std::array<double, 4>;
        std::optional<FilterControls> designedFor;

        BasicFirstOrderFilter<Double2> dark;
        BasicSvfSection<Double2> bump, hiCut, lowCut;
        AdaaTanhPair drive;
    };

    struct Channel {
        Tape tape;
        TapeCursor repeatsCursor;
        Wobble wow, flutter;
    };

    void updateControls(bool controlsMove) noexcept;
    void runBlankTape() noexcept;
    TapeHeads::Grid gridAt(const Transport& transport, int sampleInBlock) noexcept;
    void processSample(const Block& block, int i) noexcept;
    void moveTape(Channel& channel) noexcept;
    double readTape(int channel) noexcept;
    double nextDuckGain(double level) noexcept;
    void record(const Pair& input, const Pair& echo, int numChannels) noexcept;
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
    std::optional<double> lastBeat; ///< Negative during a count-in.
};

} // namespace tarnovela::dsp
