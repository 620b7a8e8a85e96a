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
    secondsPerSample = 1.0 / rate;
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
    // Both phases lie within 0..1, so one turn at most brings their difference there: a floor would give the same.
    const double behind = frac(ppq / periodBeats) - present.phase;
    const double error = behind < 0.0 ? behind + 1.0 : behind;
    return error > 0.5 ? error - 1.0 : error;
}

void ModLfo::advance(double rateHz, int sampleInBlock) noexcept {
    double increment = rateHz / sampleRate;
    if (locked) {
        const double limit = largestSpeedCorrection * increment;
        // The next sample's correction waits for this one's: a product keeps the wait short where a quotient would not.
        increment += std::clamp(errorAt(anchorPpq + sampleInBlock * ppqPerSample) * secondsPerSample, -limit, limit);
    }
    const double before = present.phase;
    turnBy(increment, present.advanceBy(increment) < before);
    if (glide.isRunning()) abandoned.advanceBy(increment);
}

void ModLfo::lookAgain() noexcept {
    std::tie(presentSine, presentCosine) = std::pair{sineOfCycles(present.phase), sineOfCycles(present.phase + 0.25)};
    turnsLeft = turnsBetweenLooks;
}

} // namespace tarnovela::dsp
