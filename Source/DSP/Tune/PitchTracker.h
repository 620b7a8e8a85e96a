#pragma once

#include "DSP/Tune/AnalysisGeometry.h"
#include "DSP/Tune/KeyDetector.h"
#include "DSP/Tune/NoteCorrector.h"
#include "DSP/Tune/PeriodGuards.h"
#include "DSP/Tune/PitchHistory.h"
#include "DSP/Tune/YinDetector.h"

#include <juce_core/juce_core.h>

namespace tarnovela::dsp {

/// One point of the editor's pitch display. Pitches are semitones on the MIDI scale.
struct PitchFrame {
    float inputPitch = 0.0f;
    float outputPitch = 0.0f;
    float confidence = 0.0f;
    std::int32_t targetNote = noNote;
    bool voiced = false;
    double time = 0.0; ///< On the engine's sample counter.
};

/// Hop by hop: what is being sung, and by how much the shifters should move it. Only `popFrames`, `chroma` and
/// `estimateKey` may be called from outside the audio thread, and the frames have one reader.
class PitchTracker {
public:
    void prepare(double sampleRate);

    /// Keeps the key and the frames that the editor has not taken yet.
    void reset() noexcept;

    /// The blocks hold `decimatedLength()` and `geometry().windowLength` samples, and end with the newest of the
    /// `sampleCounter` samples that the engine has taken.
    void analyse(const float* decimated, const float* fullRate, std::int64_t sampleCounter) noexcept;

    const AnalysisGeometry& geometry() const noexcept { return sizes; }
    int decimatedLength() const noexcept { return detector.inputLength(); }

    /// How far back the longer of the two blocks reaches, at the full rate.
    int samplesNeeded() const noexcept { return std::max(sizes.decimation * decimatedLength(), sizes.windowLength); }

    /// The period of the latest hop in samples; 0 when it was unvoiced.
    float voicedPeriod() const noexcept { return prevVoiced ? lastPeriod : 0.0f; }

    PitchPoint frameAtTime(double time) const noexcept { return history.frameAtTime(time); }
    std::uint64_t historyChanges() const noexcept { return history.changes(); }

    /// For a time that the analysis has not reached yet.
    float extrapolatedCorrection(double time) const noexcept { return history.extrapolatedCorrection(time); }

    /// Moves the oldest waiting frames to `destination`, and returns how many.
    int popFrames(PitchFrame* destination, int maxFrames) noexcept;

    Chroma chroma() const noexcept { return keyDetector.chroma(); }
    std::optional<KeyEstimate> estimateKey() const noexcept { return keyDetector.estimate(); }

    PitchTrackerSettings settings;
    HeldNotes held;

private:
    /// What the detector heard in one hop.
    struct Measurement {
        float period; ///< At the full rate; 0 when there is none.
        float aperiodicity, level;
        int windowSamples;
    };

    static constexpr int queueSize = 4096;
    static constexpr float silentForEver = 1e9f;

    float hopSeconds() const noexcept { return static_cast<float>(sizes.hop / sizes.sampleRate); }
    float aperiodicityLimit() const noexcept;

    Measurement measure(const float* decimated, const float* fullRate) noexcept;
    bool isVoiced(const Measurement& heard) const noexcept;
    PitchFrame followVoice(const Measurement& heard) noexcept;
    PitchFrame followPause() noexcept;
    double timeOf(const Measurement& heard, std::int64_t sampleCounter) const noexcept;
    void pushFrame(const PitchFrame& frame) noexcept;

    AnalysisGeometry sizes;
    YinDetector detector;
    FullRateRefiner refiner;
    OutlierFilter outlierFilter;
    OctaveJumpGuard jumpGuard;
    NoteCorrector corrector;
    KeyDetector keyDetector;
    PitchHistory history;

    bool prevVoiced = false;
    float lastPeriod = 0.0f;            ///< Of the last voiced hop.
    float unvoicedTime = silentForEver; ///< Seconds since then.

    int frameDecimator = 0;
    juce::AbstractFifo frameQueue{queueSize};
    std::array<PitchFrame, queueSize> frames{};
};

} // namespace tarnovela::dsp
