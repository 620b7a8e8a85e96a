#pragma once

namespace tarnovela::dsp {

enum class DelayMode {
    normal,
    backAndForth, ///< Every repeat is reversed again, so they alternate.
    reverse       ///< The repeats stay reversed.
};

enum class DelayStereo { stereo, pingPong };
enum class ReverbMode { spring, plate };

/// Amounts are 0..1 unless their name or comment says otherwise.
struct SpaceSettings {
    bool delayOn = true;
    float delayMix = 0.13f;
    double delayTimeSeconds = 0.375; ///< Worked out by the engine, from `division` or `timeMs`.
    float feedback = 0.55f;          ///< 0..1.2
    float hiCutHz = 4000.0f;
    float lowCutHz = 80.0f;
    float driveDb = -9.0f;
    float wow = 0.15f;
    float flutter = 0.1f;
    float age = 0.2f;
    float ducking = 0.0f;
    DelayMode mode = DelayMode::normal;
    DelayStereo stereo = DelayStereo::stereo;
    bool sync = true;
    int division = 6; ///< Index into `SpaceEngine::divisionBeats`.
    double timeMs = 375.0;

    bool reverbOn = true;
    float reverbMix = 0.1728f;
    ReverbMode reverbMode = ReverbMode::spring;
    float size = 0.4728f;
    float decaySeconds = 1.052f;
    float predelayMs = 40.0f;
    float damping = 0.24f;
    float tone = 0.5f;
    float shape = 0.5f;   ///< −5..5, spring only.
    float scatter = 0.5f; ///< 0..1.2, spring only.
    float chaos = 0.25f;
    float width = 1.0f;
    float drip = 0.0f; ///< Spring only.
};

} // namespace tarnovela::dsp
