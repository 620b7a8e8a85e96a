#pragma once

#include "plugin/Processor.h"

#include <string>

/// A fixed set of renderings, for telling whether a change to the code has changed the sound.
namespace tarnovela::test {

struct Sound {
    std::string name;
    Settings settings;
};

/// Each stage alone, once in each of its modes, and then the whole chain.
const std::vector<Sound>& soundSet();

struct Take {
    double sampleRate = testRate;
    int numChannels = 2;
    int blockSize = 256;
    bool controlsMove = false;
    double seconds = 4.0;
};

/// Speech whose two sides differ, as they would after a stereo effect.
Audio stereoSpeech(double seconds, double sampleRate = testRate);

/// Sweeps every continuous parameter slowly around where it stands, as a track full of automation would.
class MovingControls {
public:
    explicit MovingControls(const Processor& processor);
    void moveTo(double seconds) const;

private:
    std::vector<std::pair<juce::AudioProcessorParameter*, float>> centres;
};

Audio render(const Sound& sound, const Take& take);

} // namespace tarnovela::test
