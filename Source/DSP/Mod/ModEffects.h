#pragma once

#include "DSP/AdaaTanh.h"
#include "DSP/DelayLine.h"
#include "DSP/Mod/ModLfo.h"
#include "DSP/OnePole.h"
#include "DSP/Remembered.h"
#include "DSP/SvfSection.h"

// Each effect takes the controls once per sample in `update`. Its `process` then returns, for one channel, what has to
// be added to the input to turn it into the effect's output.

namespace tarnovela::dsp {

/// The smoothed controls at one sample.
struct ModControls {
    double rateHz = 0.0, depth = 0.0, manual = 0.0, spread = 0.0;
    double feedback = 0.0, resonance = 0.0, polarity = 1.0;
    double wet = 0.0, dry = 1.0;
};

/// The way back into an effect's input. It lets neither an offset build up nor a resonance run away.
struct FeedbackPath {
    void prepare(double sampleRate) noexcept { dcBlocker.setCutoff(10.0, sampleRate); }

    void reset() noexcept {
        dcBlocker.reset();
        clipper.reset();
    }

    double process(double x, double gain) noexcept { return clipper.process(dcBlocker.highPass(x) * gain); }

    FirstOrderFilter dcBlocker;
    AdaaTanh clipper;
};

/// A swept delay with feedback, for one channel.
struct FeedbackDelay {
    void prepare(double longestSeconds, double sampleRate);

    void push(double x, double delayed, double feedbackGain) noexcept {
        ring.push(static_cast<float>(x + feedback.process(delayed, feedbackGain)));
    }

    DelayLine ring;
    FeedbackPath feedback;
};

class Chorus {
public:
    void prepare(double rate);

    /// Leaves the rings as they are.
    void restart(const ModControls& controls, const ModLfo& lfo) noexcept;

    void update(const ModControls& controls, const ModLfo& lfo) noexcept;
    double process(int channel, double x, const ModControls& controls, const ModLfo& lfo) noexcept;

    std::array<FeedbackDelay, maxChannels> delays;
    Crossfaded<bool> ensemble;

private:
    struct Sweep {
        double baseSamples = 0.0, swingSamples = 0.0;
    };

    /// What the sweeps' targets depend on.
    struct SweepKey {
        double depth = 0.0, manual = 0.0, rateHz = 0.0;
        LfoShape shape = LfoShape::sine;
        bool operator==(const SweepKey&) const = default;
    };

    Sweep targetSweep(bool isEnsemble, const ModControls& controls, const ModLfo& lfo) const noexcept;
    double voiceSum(int channel, bool isEnsemble, double spread, const ModLfo& lfo, double phase) const noexcept;

    double sampleRate = defaultSampleRate;
    std::array<Sweep, 2> sweeps; ///< Classic, then Ensemble.
    Remembered<std::array<Sweep, 2>, SweepKey> targetSweeps;
    Remembered<double> loopCorrection;
};

class Flanger {
public:
    void prepare(double rate);

    /// Leaves the rings as they are.
    void restart() noexcept;

    void update(const ModControls& controls, const ModLfo& lfo) noexcept;
    double process(int channel, double x, const ModControls& controls, const ModLfo& lfo) noexcept;

    std::array<FeedbackDelay, maxChannels> delays;

private:
    double delayFor(double lfoValue) const noexcept;

    double sampleRate = defaultSampleRate;
    double longestDelaySamples = 0.0, depth = 0.0, levelCorrection = 1.0;
    std::array<std::optional<double>, maxChannels> delaySamples;
    Remembered<double> longestSecondsFor, correctionFor;
};

class Phaser {
public:
    void prepare(double rate) noexcept;
    void restart() noexcept;
    void update(const ModControls& controls) noexcept;
    double process(int channel, double x, const ModControls& controls, const ModLfo& lfo) noexcept;

    Crossfaded<int> notches;

private:
    struct Channel {
        std::array<SvfSection, ModMappings::maxNotches> sections;
        FeedbackPath feedback;
        double lastOutput = 0.0;
    };

    double sampleRate = defaultSampleRate;
    double centreHz = 0.0, levelCorrection = 1.0;
    Remembered<double> centreFor;
    std::array<Channel, maxChannels> channels;
};

} // namespace tarnovela::dsp
