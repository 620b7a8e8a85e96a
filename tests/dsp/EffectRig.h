#pragma once

#include "DSP/Double/DoubleDsp.h"
#include "DSP/Mod/ModEngine.h"
#include "DSP/Space/SpaceEngine.h"
#include "host/Transport.h"
#include "support/Measurements.h"

#include <gtest/gtest.h>

#include <numeric>

namespace tarnovela::test {

/// The doubler, the modulation or the space in a song at 120 bpm. A test can change the settings and play on.
template <typename Engine, typename Settings> struct EffectRig {
    explicit EffectRig(const Settings& initial, double sampleRate = testRate)
        : settings{initial}, song{120.0, sampleRate} {
        passOnSettings();
        if constexpr (std::is_same_v<Engine, dsp::SpaceEngine>)
            engine.prepare(sampleRate, 512);
        else
            engine.prepare(sampleRate, 512, 2);
    }

    Audio play(Audio audio, int blockSize = 512) {
        passOnSettings();
        return inBlocks(std::move(audio), blockSize, [this](Audio& block, int) {
            if constexpr (std::is_same_v<Engine, dsp::DoubleDsp>)
                engine.process(block);
            else
                engine.process(block, &song);
            song.samplePosition += block.getNumSamples();
        });
    }

    /// The same signal on both channels; the left one comes back.
    Signal play(const Signal& signal, int blockSize = 512) { return channelOf(play(toAudio(signal), blockSize)); }

    /// How much more sharply a low tone bends when the settings change under it than it does before or after. A click
    /// is a kink, and makes this many times 1.
    double kinkOnChangeTo(const Settings& changed) {
        const Signal tone = sine(220.0, -12.0, 4.0);
        const auto middle = tone.begin() + samplesIn(2.0) + 40;
        const Signal before = play(Signal{tone.begin(), middle});
        settings = changed;
        const Signal output = joined({before, play(Signal{middle, tone.end()})});

        Signal slope(output.size());
        std::adjacent_difference(output.begin(), output.end(), slope.begin());
        const auto bend = [&slope](double from, double to) { return largestStep(between(slope, from, to)); };
        return bend(2.0, 2.5) / std::max(bend(1.5, 2.0), bend(3.5, 4.0));
    }

    void passOnSettings() {
        if constexpr (std::is_same_v<Engine, dsp::ModEngine>)
            engine.setSettings(settings);
        else
            engine.settings = settings;
    }

    Settings settings;
    host::Transport song;
    Engine engine;
};

using DoubleRig = EffectRig<dsp::DoubleDsp, dsp::DoubleSettings>;
using ModRig = EffectRig<dsp::ModEngine, dsp::ModSettings>;
using SpaceRig = EffectRig<dsp::SpaceEngine, dsp::SpaceSettings>;

/// Echoes alone, on a perfect machine.
inline constexpr dsp::SpaceSettings cleanEcho{.delayMix = 1.0f,
                                              .feedback = 0.0f,
                                              .hiCutHz = 20000.0f,
                                              .lowCutHz = 20.0f,
                                              .wow = 0.0f,
                                              .flutter = 0.0f,
                                              .age = 0.0f,
                                              .sync = false,
                                              .timeMs = 400.0,
                                              .reverbOn = false};

constexpr dsp::SpaceSettings reverbAlone(dsp::ReverbMode model) {
    return {.delayOn = false, .reverbMix = 1.0f, .reverbMode = model};
}

/// `settings`, after `change` has been made to them.
template <typename Settings, typename Change> Settings with(Settings settings, Change&& change) {
    change(settings);
    return settings;
}

} // namespace tarnovela::test
