#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnovela::host {

/// A song at a steady tempo. Whoever plays it sets `samplePosition` before each block.
struct Transport final : juce::AudioPlayHead {
    Transport(double songBpm, double songSampleRate) : bpm{songBpm}, sampleRate{songSampleRate} {}

    juce::Optional<PositionInfo> getPosition() const override {
        const double seconds = static_cast<double>(samplePosition) / sampleRate;
        PositionInfo position;
        position.setBpm(bpm);
        position.setIsPlaying(playing);
        position.setTimeInSamples(samplePosition);
        position.setTimeInSeconds(seconds);
        position.setPpqPosition(seconds * bpm / 60.0);
        return position;
    }

    double bpm;
    double sampleRate;
    juce::int64 samplePosition = 0; ///< Negative during a count-in.
    bool playing = true;
};

} // namespace tarnovela::host
