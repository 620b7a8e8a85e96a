#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace tarnovela::dsp {

inline constexpr double defaultBpm = 120.0;

/// Where the song stands at the start of a block.
struct HostPosition {
    double bpm = defaultBpm;
    std::optional<double> playingPpq; ///< In quarter notes; none while the host is stopped or does not tell.
};

/// The play head may be null. Hosts report a tempo of 0 while they have none, and then `lastBpm` holds.
inline HostPosition readPlayHead(const juce::AudioPlayHead* playHead, double lastBpm) noexcept {
    HostPosition result{lastBpm, std::nullopt};
    const auto position = playHead != nullptr ? playHead->getPosition() : juce::nullopt;
    if (!position) return result;

    if (const auto bpm = position->getBpm(); bpm && std::isfinite(*bpm) && *bpm > 1.0) result.bpm = *bpm;
    if (const auto ppq = position->getPpqPosition(); ppq && std::isfinite(*ppq) && position->getIsPlaying())
        result.playingPpq = *ppq;
    return result;
}

constexpr double beatsPerSample(double bpm, double sampleRate) noexcept { return bpm / (60.0 * sampleRate); }

} // namespace tarnovela::dsp
