#include "DSP/Mod/ModLfo.h"

#include <tuple>

namespace tarnovela::dsp {
namespace {

constexpr double smallestJumpBeats = 0.0625;
constexpr double jumpFadeSeconds = 0.02;

/// Up to this error the LFO catches up by running slightly fast or slow, which nobody hears.
constexpr double toleratedErrorCycles = 0.01;
constexpr double largestSpeedCorrection = 0.02;

constexpr int turnsBetweenLooks = 256;

} // namespace

void ModLfo::prepare(double rate) noexcept {
    sampleRate = rate;
    present = abandoned = {};
    lookAgain();
    glide.finish();
}

void ModLfo::syncToHost(const ModSettings& settings, const HostPosition& host, int numSamples) noexcept {
    if (!settings.sync || !host.playingPpq) {
        locked = false;
        return;
    }

    const double period = ModMappings::periodBeats(settings.division);
    const bool onCourse =
        locked && period == periodBeats && std::abs(*host.playingPpq - predictedPpq) <= smallestJumpBeats;
    periodBeats = period;
    ppqPerSample = beatsPerSample(host.bpm, sampleRate);
    anchorPpq = *host.playingPpq;
    predictedPpq = numSamples * ppqPerSample + anchorPpq;
    locked = true;
    if (!onCourse) realign();
}

void ModLfo::realign() noexcept {
    if (std::abs(errorAt(anchorPpq)) <= toleratedErrorCycles) return;
    abandoned = present;
    present.phase = frac(anchorPpq / periodBeats);
    lookAgain();
    glide.start(jumpFadeSeconds * sampleRate);
}

/// How far the phase lags behind the song, the short way round.
double ModLfo::errorAt(double ppq) const noexcept {
    const double error = frac(frac(ppq / periodBeats) - present.phase);
    return error > 0.5 ? error - 1.0 : error;
}

void ModLfo::advance(double rateHz, int sampleInBlock) noexcept {
    double increment = rateHz / sampleRate;
    if (locked) {
        const double limit = largestSpeedCorrection * increment;
        increment += std::clamp(errorAt(anchorPpq + sampleInBlock * ppqPerSample) / sampleRate, -limit, limit);
    }
    const double before = present.phase;
    turnBy(increment, present.advanceBy(increment) < before);
    if (glide.isRunning()) abandoned.advanceBy(increment);
}

/// The LFO turns by at most 20.4 Hz / sampleRate in a sample, a small angle for which the Taylor series of sine and
/// cosine to the 8th power leave less than 1e-20.
void ModLfo::turnBy(double cycles, bool wrapped) noexcept {
    if (wrapped || --turnsLeft <= 0) return lookAgain();
    const auto [sine, cosine] = turnFor(cycles, [](double step) {
        const double angle = twoPi * step, squared = angle * angle;
        return std::pair{
            angle * (1.0 - squared * (1.0 / 6.0) * (1.0 - squared * (1.0 / 20.0) * (1.0 - squared * (1.0 / 42.0)))),
            1.0 - squared * 0.5 *
                      (1.0 - squared * (1.0 / 12.0) * (1.0 - squared * (1.0 / 30.0) * (1.0 - squared * (1.0 / 56.0))))};
    });
    const double turnedSine = presentSine * cosine + presentCosine * sine;
    presentCosine = presentCosine * cosine - presentSine * sine;
    presentSine = turnedSine;
}

void ModLfo::lookAgain() noexcept {
    std::tie(presentSine, presentCosine) = std::pair{sineOfCycles(present.phase), sineOfCycles(present.phase + 0.25)};
    turnsLeft = turnsBetweenLooks;
}

Double2 ModLfo::valueAhead(Double2 offsets, PhaseTurn& turn) const noexcept {
    if (xsimd::any(offsets != turn.offsets)) turn = {offsets, sineOfCycles(offsets), sineOfCycles(offsets + 0.25)};
    const Double2 sine = presentSine * turn.cosine + presentCosine * turn.sine;
    const Double2 phases = present.phase + offsets;
    return shape.blend([&](LfoShape each) { return lfoShape(each, phases, sine); });
}

} // namespace tarnovela::dsp
