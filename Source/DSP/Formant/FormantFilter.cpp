/*
 * Designs one gain per bin for each frame. `design` smooths the envelope over time, reads it at
 * shifted positions, takes the limited difference of the two curves as gain and then scales all
 * gains to hold the loudness. The smoothed envelope and the make-up level carry over from frame to
 * frame while `envelopeValid` is set. After `interrupt` the next frame takes its own values
 * unsmoothed.
 */
#include "DSP/Formant/FormantFilter.h"

#include "DSP/Formant/Spectrum.h"

namespace tarnovela::dsp {
namespace {

constexpr double envelopeSmoothingSeconds = 0.01;
constexpr double loudnessSmoothingSeconds = 0.08;
constexpr double loudnessLimitDb = 6.0;
constexpr float cutLimitDb = 36.0f;

/// What lies 80 dB below the envelope's peak is noise, and is raised only a little.
constexpr float noiseDepthLogPower = 18.420681f;
constexpr float noiseBoostLimitDb = 6.0f;

/// A wide shift carries peaks into deep valleys and needs more room: from 18 dB at 3 semitones to 30 dB at 12.
float boostLimitDb(double shiftSemitones) noexcept {
    // A shift of 6 semitones in either direction gives 18 + 12 * 3 / 9 = 22 dB.
    return static_cast<float>(18.0 + 12.0 * std::clamp((std::abs(shiftSemitones) - 3.0) / 9.0, 0.0, 1.0));
}

} // namespace

void FormantFilter::prepare(int frameSize, int hop, double sampleRate) {
    envelope.prepare(frameSize, sampleRate);
    for (auto* bins : {&envelopeNow, &envelopeSmoothed, &envelopeWarped, &gain}) bins->assign(frameSize / 2 + 1, 0.0f);

    // Per frame, not per sample.
    const auto perFrame = [&](double seconds) {
        // With a hop of 256 at 48 kHz, 10 ms gives a step of about 0.41 per frame and 80 ms about
        // 0.065.
        return static_cast<float>(1.0 - std::exp(-hop / (seconds * sampleRate)));
    };
    envelopeCoef = perFrame(envelopeSmoothingSeconds);
    loudnessCoef = perFrame(loudnessSmoothingSeconds);
}

void FormantFilter::reset() noexcept {
    envelope.reset();
    interrupt();
}

std::span<const float> FormantFilter::design(std::span<const float> power, double shiftSemitones) noexcept {
    followEnvelope(power);
    computeGains(shiftSemitones);
    keepLoudness(power);
    // Set last, because `followEnvelope` and `keepLoudness` both read it to tell whether there is
    // an earlier frame to glide from.
    envelopeValid = true;
    return gain;
}

void FormantFilter::followEnvelope(std::span<const float> power) noexcept {
    envelope.analyse(power.data(), envelopeNow.data());
    for (std::size_t k = 0; float& smoothed : envelopeSmoothed) {
        const float now = envelopeNow[k++];
        smoothed = envelopeValid ? crossfade(smoothed, now, envelopeCoef) : now;
    }
}

void FormantFilter::computeGains(double shiftSemitones) noexcept {
    // Both curves come from the smoothed envelope, so with no shift they cancel and the gains are
    // 1 before the make-up.
    warpSpectrum(envelopeSmoothed, semitonesToRatio(shiftSemitones), envelopeWarped);
    const float noiseCeiling = *std::max_element(envelopeSmoothed.begin(), envelopeSmoothed.end()) - noiseDepthLogPower;
    const float boostDb = boostLimitDb(shiftSemitones);

    const auto whole = gain.size() / floatLanes * floatLanes;
    for (std::size_t k = 0; k < whole; k += floatLanes) {
        const Float4 smoothed = load4(&envelopeSmoothed[k]);
        const Float4 db = dbPerLogPower * (load4(&envelopeWarped[k]) - smoothed);
        // A noise bin that wants +20 dB gets 6, while one that wants -20 dB keeps its cut. The
        // plain loop below must follow the same rule.
        const Float4 allowedDb =
            xsimd::select(smoothed < noiseCeiling && Float4(noiseBoostLimitDb) < db, Float4(noiseBoostLimitDb), db);
        store4(&gain[k],
               softLimitedGain(allowedDb, xsimd::select(allowedDb > 0.0f, Float4(boostDb), Float4(cutLimitDb))));
    }
    for (std::size_t k = whole; k < gain.size(); ++k) {
        float db = dbPerLogPower * (envelopeWarped[k] - envelopeSmoothed[k]);
        if (envelopeSmoothed[k] < noiseCeiling) db = std::min(db, noiseBoostLimitDb);
        gain[k] = dbToGain(softLimited(db, db > 0.0f ? boostDb : cutLimitDb));
    }
}

void FormantFilter::keepLoudness(std::span<const float> power) noexcept {
    double before = 0.0, after = 0.0;
    for (std::size_t k = 0; k < gain.size(); ++k) {
        before += power[k];
        after += static_cast<double>(power[k]) * gain[k] * gain[k];
    }
    // The gains act on amplitude, so power goes with their square. If they double the power, this
    // is about -3 dB; if nothing is left, it is 0 and the division is avoided.
    const double lostDb = after > 1e-30 ? 10.0 * std::log10(before / after) : 0.0;
    const auto targetDb = static_cast<float>(std::clamp(lostDb, -loudnessLimitDb, loudnessLimitDb));
    loudnessDb = envelopeValid ? crossfade(loudnessDb, targetDb, loudnessCoef) : targetDb;

    // This comes after the soft limit, so a bin can end up to 6 dB above the boost limit.
    const float makeUp = dbToGain(loudnessDb);
    for (float& binGain : gain) binGain *= makeUp;
}

} // namespace tarnovela::dsp
