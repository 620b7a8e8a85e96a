/*
 * Adds up how long each pitch class was sung, with older time fading, and compares the totals with
 * a major and a minor profile on each of the twelve tonics. The best correlation gives the key.
 */
#include "DSP/Tune/KeyDetector.h"

#include "DSP/Math.h"

#include <numeric>

namespace tarnovela::dsp {
namespace {

/// How well listeners find each degree to fit a key, after Krumhansl and Kessler.
constexpr Chroma majorProfile{6.35f, 2.23f, 3.48f, 2.33f, 4.38f, 4.09f, 2.52f, 5.19f, 2.39f, 3.66f, 2.29f, 2.88f};
constexpr Chroma minorProfile{6.33f, 2.68f, 3.52f, 5.38f, 2.60f, 3.53f, 2.54f, 4.75f, 3.98f, 2.69f, 3.34f, 3.17f};

constexpr float memorySeconds = 30.0f;
// Measured on the faded and weighted totals, so quiet or uncertain singing takes longer to reach
// it.
constexpr float leastSungSeconds = 1.5f;

/// A note counts in full from −26 dBFS upwards.
constexpr float weightPerLevel = 20.0f;

float sumOf(const Chroma& values) noexcept { return std::accumulate(values.begin(), values.end(), 0.0f); }

} // namespace

float keyProfileScore(const Chroma& chroma, const Chroma& profile, int tonic) noexcept {
    const float chromaMean = sumOf(chroma) / pitchClassCount;
    const float profileMean = sumOf(profile) / pitchClassCount;

    float covariance = 0.0f, chromaSpread = 0.0f, profileSpread = 0.0f;
    for (int degree = 0; degree < pitchClassCount; ++degree) {
        const float sung = chroma[pitchClassOf(tonic + degree)] - chromaMean;
        const float expected = profile[degree] - profileMean;
        covariance += sung * expected;
        chromaSpread += sung * sung;
        profileSpread += expected * expected;
    }
    // The small term keeps a chroma with twelve equal values from dividing zero by zero; it scores
    // 0.
    return covariance / std::sqrt(chromaSpread * profileSpread + 1e-12f);
}

void KeyDetector::add(float pitch, float confidence, float level, float seconds) noexcept {
    // The decay depends on the sung time passed in, not on the clock.
    const float decay = std::exp(-seconds / memorySeconds);
    // A level of 0.025 counts half, so with a confidence of 0.8 a hop of 0.01 s adds 0.64 · 0.5 ·
    // 0.01 = 0.0032 s.
    const float weight = confidence * confidence * std::min(1.0f, weightPerLevel * level) * seconds;
    // The load and the store below are separate steps, so only one thread may add.
    const int sungClass = pitchClassOf(roundToInt(pitch));
    for (int i = 0; i < pitchClassCount; ++i)
        sungSeconds[i].store(sungSeconds[i].load() * decay + (i == sungClass ? weight : 0.0f));
}

Chroma KeyDetector::chroma() const noexcept {
    Chroma values{};
    for (int i = 0; i < pitchClassCount; ++i) values[i] = sungSeconds[i].load();
    return values;
}

std::optional<KeyEstimate> KeyDetector::estimate() const noexcept {
    const Chroma sung = chroma();
    if (sumOf(sung) < leastSungSeconds) return std::nullopt;

    // Lies below the lowest correlation, −1, so the first key tried replaces it. On a tie the
    // earlier key stays.
    KeyEstimate best{.strength = -2.0f};
    for (int tonic = 0; tonic < pitchClassCount; ++tonic) {
        for (const bool minor : {false, true}) {
            const float score = keyProfileScore(sung, minor ? minorProfile : majorProfile, tonic);
            if (score > best.strength) best = {tonic, minor, score};
        }
    }
    return best;
}

} // namespace tarnovela::dsp
