#pragma once

#include "DSP/DelayLine.h"
#include "DSP/Mod/ModLfo.h"
#include "DSP/OnePole.h"
#include "DSP/QuickAdaaTanh.h"
#include "DSP/Remembered.h"
#include "DSP/SvfSection.h"

// Each effect takes the controls once per sample in `update`. Its `process` then returns, for both channels side by
// side, what has to be added to the input to turn it into the effect's output.

namespace tarnovela::dsp {

/// The left channel in the first lane and the right in the second. A mono input leaves the second at 0.
using ChannelPair = Double2;
using PerChannel = std::array<double, maxChannels>;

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

    ChannelPair process(ChannelPair x, double gain) noexcept { return clipper.process(dcBlocker.highPass(x) * gain); }

    BasicFirstOrderFilter<ChannelPair> dcBlocker;
    QuickAdaaTanhPair clipper;
};

/// A swept delay with feedback, for both channels.
struct FeedbackDelay {
    void prepare(double longestSeconds, double sampleRate);

    void push(ChannelPair x, ChannelPair delayed, double feedbackGain) noexcept {
        const auto fed = lanesOf(x + feedback.process(delayed, feedbackGain));
        for (std::size_t channel = 0; channel < rings.size(); ++channel)
            rings[channel].push(static_cast<float>(fed[channel]));
    }

    /// Reads each ring at its own delay.
    ChannelPair readCubic(ChannelPair delaySamples) const noexcept {
        const auto [left, right] = lanesOf(delaySamples);
        return {rings[0].readCubic(left), rings[1].readCubic(right)};
    }

    std::array<DelayLine, maxChannels> rings;
    FeedbackPath feedback;
};

class Chorus {
public:
    void prepare(double rate);

    /// Leaves the rings as they are.
    void restart(const ModControls& controls, const ModLfo& lfo) noexcept;

    void update(const ModControls& controls, const ModLfo& lfo) noexcept;
    ChannelPair process(ChannelPair x, const ModControls& controls, const ModLfo& lfo) noexcept;

    /// True when the last `update` left the sweeps where they were, so that the same controls would leave them again.
    bool isSettled() const noexcept { return settled; }

    FeedbackDelay delays;
    Crossfaded<bool> ensemble;

private:
    struct Sweep {
        double baseSamples = 0.0, swingSamples = 0.0;
        bool operator==(const Sweep&) const = default;
    };

    /// What the sweeps' targets depend on.
    struct SweepKey {
        double depth = 0.0, manual = 0.0, rateHz = 0.0;
        LfoShape shape = LfoShape::sine;
        bool operator==(const SweepKey&) const = default;
    };

    Sweep targetSweep(bool isEnsemble, const ModControls& controls, const ModLfo& lfo) const noexcept;
    ChannelPair voiceSum(bool isEnsemble, double spread, const ModLfo& lfo, bool atOldPhase) noexcept;

    double sampleRate = defaultSampleRate;
    std::array<Sweep, 2> sweeps; ///< Classic, then Ensemble.
    bool settled = false;
    Remembered<std::array<Sweep, 2>, SweepKey> targetSweeps;
    Remembered<double> loopCorrection;
    std::array<std::array<PhaseTurn, 2>, 2> offsetTurns; ///< Of each variant's two voices.
};

class Flanger {
public:
    void prepare(double rate);

    /// Leaves the rings as they are.
    void restart() noexcept;

    void update(const ModControls& controls, const ModLfo& lfo) noexcept;
    ChannelPair process(ChannelPair x, const ModControls& controls, const ModLfo& lfo) noexcept;

    FeedbackDelay delays;

private:
    ChannelPair delayFor(ChannelPair lfoValue) const noexcept;

    double sampleRate = defaultSampleRate;
    double longestDelaySamples = 0.0, depth = 0.0, levelCorrection = 1.0;
    std::array<std::optional<double>, maxChannels> delaySamples;
    Remembered<double> longestSecondsFor, correctionFor;
    PhaseTurn offsetTurn;
};

/// Six all-pass sections of `SvfSection`'s design in a row, each channel at a frequency of its own. The same as
/// `allPass` of six `BasicSvfSection`s to within rounding.
struct AllPassChain {
    static constexpr std::size_t sectionCount = ModMappings::maxNotches;

    struct Design {
        ChannelPair g; ///< The prewarped gain of the integrators.
        double R;      ///< The damping.
    };

    /// The input of each section, and last the output of the sixth.
    using Inputs = std::array<ChannelPair, sectionCount + 1>;

    void reset() noexcept { sections = {}; }
    Inputs process(ChannelPair input, Design design) noexcept;

    struct Integrators {
        ChannelPair s1 = 0.0, s2 = 0.0;
    };
    std::array<Integrators, sectionCount> sections;
};

class Phaser {
public:
    void prepare(double rate) noexcept;
    void restart() noexcept;
    void update(const ModControls& controls) noexcept;
    ChannelPair process(ChannelPair x, const ModControls& controls, const ModLfo& lfo) noexcept;

    Crossfaded<int> notches;

private:
    double sampleRate = defaultSampleRate;
    double centreHz = 0.0, levelCorrection = 1.0;
    Remembered<double> centreFor;
    PhaseTurn offsetTurn;

    AllPassChain sections;
    FeedbackPath feedback;
    ChannelPair lastOutput = 0.0;
};

} // namespace tarnovela::dsp
