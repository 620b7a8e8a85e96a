#pragma once

#include "DSP/Tune/CountedRing.h"
#include "DSP/Tune/PitchTracker.h"
#include "DSP/Tune/TuneInput.h"

namespace tarnovela::dsp {

/// A pitch mark.
struct Epoch {
    double position = 0.0; ///< On the engine's sample counter.
    float period = 0.0f;
    bool voiced = false;
};

/// Marks the same peak in every period of the voice, and sets evenly spaced marks where there is no voice.
class EpochMarker {
public:
    void prepare(double newUnvoicedPeriod) noexcept { unvoicedPeriod = newUnvoicedPeriod; }
    void reset() noexcept {
        epochs.clear();
        polarity = 1.0f;
        lookup.reset();
    }

    /// Sets the first mark, from which all others follow.
    void startAt(double position) noexcept { epochs.append(unvoicedEpochAt(position)); }

    /// Adds the marks that the input so far allows.
    void detectEpochs(const TuneInput& input, const PitchTracker& tracker) noexcept;

    /// The marks from `oldest()` to `newest()` can be read.
    std::int64_t oldest() const noexcept { return epochs.firstOfLatest(usableEpochs); }
    std::int64_t newest() const noexcept { return epochs.count() - 1; }
    const Epoch& operator[](std::int64_t index) const noexcept { return epochs[index]; }

private:
    static constexpr int usableEpochs = 4080;

    Epoch unvoicedEpochAt(double position) const noexcept { return {position, static_cast<float>(unvoicedPeriod)}; }

    /// What the history says at `time`. The newest mark waits many samples for the input it needs, while the
    /// history changes once a hop, so the answer is kept.
    PitchPoint pitchAt(const PitchTracker& tracker, double time) noexcept;

    std::optional<Epoch> nextEpoch(const SampleRing& ring, const PitchTracker& tracker, std::int64_t limit) noexcept;
    std::optional<Epoch> markOnset(const SampleRing& ring, double from, float period, std::int64_t limit) noexcept;
    std::optional<Epoch> markContinuation(const SampleRing& ring, double expected, float period,
                                          std::int64_t limit) const noexcept;
    double refinePeak(const SampleRing& ring, std::int64_t index) const noexcept;

    double unvoicedPeriod = 0.0;
    CountedRing<Epoch, 4096> epochs;
    float polarity = 1.0f; ///< The sign of the peaks that are marked, chosen anew at each onset.

    struct Lookup {
        double time;
        std::uint64_t historyChanges;
        PitchPoint pitch;
    };
    std::optional<Lookup> lookup;
};

} // namespace tarnovela::dsp
