/*
 * Turns each pitch finding into a correction in semitones. The nearest permitted note gives the
 * deviation, which the amount and the flex weight scale into a target, and the correction then
 * glides to it at the retune speed. Note, weight, time and correction carry over from step to
 * step, so steps must come in order.
 */
#include "DSP/Tune/NoteCorrector.h"

#include "DSP/Math.h"

namespace tarnovela::dsp {
namespace {

constexpr float hysteresisSemitones = 0.1f;
constexpr float narrowestFlexCents = 0.5f;
constexpr float flexSmoothingSeconds = 0.04f;
constexpr float hardTuningMs = 0.5f;

constexpr float humanizeMs = 400.0f;
constexpr float humanizeDelaySeconds = 0.15f;
constexpr float humanizeRiseSeconds = 0.35f;

struct Target {
    int note;
    bool bypassed;
};

float unitRange(float x) noexcept { return std::clamp(x, 0.0f, 1.0f); }

Target chooseTarget(float pitch, int current, const PitchTrackerSettings& settings, const HeldNotes& held) noexcept {
    // With no key down, the choice falls back to the scale below.
    if (settings.midiNotes && held.count > 0) {
        return {settings.midiPlayedOctave ? nearestHeldNote(pitch, held, current, hysteresisSemitones)
                                          : stickyAllowedNote(pitch, held.pitchClassMask, current, hysteresisSemitones),
                false};
    }
    // Bypassed notes compete as well, so that a voice on one of them is left alone and not drawn
    // to a neighbour.
    const int note = stickyAllowedNote(pitch, settings.allowedMask | settings.bypassMask, current, hysteresisSemitones);
    return {note, note >= 0 && hasNote(settings.bypassMask, note)};
}

/// A deviation inside the flex width is expression and is left alone; from twice the width it is corrected in full.
float nextFlexWeight(float weight, float deviationSemitones, float flexCents, float seconds) noexcept {
    if (flexCents <= narrowestFlexCents) return 1.0f;

    // With a width of 20 cents, the argument is 0 at a deviation of 20 cents, 0.5 at 30 and 1 at
    // 40.
    const float wanted = smoothStep((std::abs(deviationSemitones) * 100.0f - flexCents) / flexCents);
    return weight + (1.0f - std::exp(-seconds / flexSmoothingSeconds)) * (wanted - weight);
}

/// Humanize slows the correction of a held note, which lets its vibrato through while short notes stay tight.
float retuneTimeMs(const PitchTrackerSettings& settings, float timeOnNote) noexcept {
    // Starts after 0.15 s on the note and is complete at 0.5 s. With a retune time of 20 ms and
    // full humanize, 0.325 s gives 20 + 200 = 220 ms.
    const float sustain = unitRange((timeOnNote - humanizeDelaySeconds) / humanizeRiseSeconds);
    return std::max(settings.retuneMs, 0.0f) + unitRange(settings.humanize) * humanizeMs * sustain;
}

/// Covers 95 % of a step, three time constants, within `retuneMs`.
float retuneCoefficient(float retuneMs, float seconds) noexcept {
    // The hard case also keeps a time of 0 out of the division.
    return retuneMs < hardTuningMs ? 1.0f : 1.0f - std::exp(-3000.0f * seconds / retuneMs);
}

} // namespace

void NoteCorrector::follow(const Step& step, const PitchTrackerSettings& settings, const HeldNotes& held) noexcept {
    const auto [note, bypassed] = chooseTarget(step.pitch, currentNote, settings, held);
    // Compares with the old currentNote, so it must come before the assignment.
    timeOnNote = note == currentNote && step.legato ? timeOnNote + step.seconds : 0.0f;
    currentNote = note;

    // Without a note, or on a bypassed one, the target is 0 and an earlier correction glides away
    // instead of stopping at once.
    const float deviation = note < 0 || bypassed ? 0.0f : static_cast<float>(note) - step.pitch;
    flexWeight = nextFlexWeight(flexWeight, deviation, settings.flexCents, step.seconds);
    const float target = deviation * unitRange(settings.amount) * flexWeight;

    // A new phrase must not begin with the correction of the last one.
    if (!step.legato) correction = 0.0f;
    correction += (target - correction) * retuneCoefficient(retuneTimeMs(settings, timeOnNote), step.seconds);
}

} // namespace tarnovela::dsp
