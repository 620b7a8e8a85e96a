#pragma once

#include "DSP/Comp/CompDetectors.h"
#include "DSP/LevelMeter.h"
#include "DSP/Ramps.h"

namespace tarnovela::dsp {

/// A compressor with two characters, Classic and Modern. The louder channel sets one gain for both, so that the voice
/// keeps its place in the stereo image.
class CompEngine {
public:
    void setSettings(const CompSettings& settings) noexcept { requested = settings; }

    /// Gets the engine ready to process, with the settings given last.
    void setSampleRate(double rate);

    void process(juce::AudioBuffer<float>& buffer) noexcept;

    LevelMeter inputMeter;
    LevelMeter outputMeter;
    HeldMinimum publishedGrDb{0.0f}; ///< Before makeup, mix and the fade in or out.
    Published<float> publishedLevelDb{comp::silenceDb};

private:
    void prepare() noexcept;
    void resetDetector(float gain) noexcept;
    void forgetSignal() noexcept;
    void publishSilence() noexcept;
    void applySettings() noexcept;
    void retune(const CompSettings& previous) noexcept;
    void changeMode() noexcept;
    void compress(const Block& block) noexcept;
    float nextGain(const Frame& input, int numChannels) noexcept;

    CompSettings requested;
    CompSettings applied;
    bool prepared = false;
    bool active = false;

    comp::ClassicDetector classic;
    comp::ModernDetector modern;
    float levelDb = comp::silenceDb;
    float lastGain = 1.0f;

    Ramp onGain;
    Ramp makeupGain;
    Ramp mixAmount;
};

} // namespace tarnovela::dsp
