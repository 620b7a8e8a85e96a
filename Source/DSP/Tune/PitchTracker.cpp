/*
 * Measures the period once a hop, decides whether it is a voice, and lets either followVoice or
 * followPause update the state. The period is searched on the decimated signal and then refined at
 * full rate. Each result enters the history for lookup by time, and every second one is offered to
 * a queue of frames. The decisions lean on the hop before, so hops must come in order, after
 * prepare.
 */
#include "DSP/Tune/PitchTracker.h"

namespace tarnovela::dsp {
namespace {

struct VoiceRange {
    double lowHz, highHz;
};

// The voice setting is an index into this list, so the order matters.
constexpr std::array voiceRanges{
    VoiceRange{110.0, 1400.0}, // soprano
    VoiceRange{75.0, 1000.0},  // alto or tenor
    VoiceRange{65.0, 600.0},   // low male
    VoiceRange{65.0, 1600.0},  // instrument
};

constexpr float highestYinThreshold = 0.15f;

// A voice that has begun may grow quieter and rougher than it had to be at its start, and rougher still while it
// holds its pitch.
constexpr float onsetLevel = 0.0002f;
constexpr float sustainLevel = 0.0001f;
constexpr float sustainRoughness = 0.1f;
// At a tracking of 0.5, a voice must start below an aperiodicity of 0.3, may go on below 0.4, and
// below 0.55 while its period stays within 0.04 octaves, about half a semitone.
constexpr float steadyRoughness = 0.25f;
constexpr float steadyOctaves = 0.04f;

/// A shorter gap is a consonant, and the note lives through it.
constexpr float phraseGapSeconds = 0.06f;

constexpr double noteA4 = 69.0;
constexpr int hopsPerFrame = 2;

/// Live cannot wait for a window that fits the lowest voice, so it takes one and a half of the expected period.
int liveWindow(float expectedPeriod, int fullWindow) noexcept {
    // With a full window of 400, an expected period of 100 gives 150, one of 60 is raised to 140,
    // and one of 300 is cut to 400.
    const auto longest = static_cast<float>(fullWindow);
    return static_cast<int>(std::clamp(1.5f * expectedPeriod, 0.35f * longest, longest));
}

float pitchOf(double frequencyHz, float referenceHz) noexcept {
    // The reference frequency gives 69 and twice that gives 81. The lower limit of 1 Hz keeps a
    // reference of 0 out of the division.
    return static_cast<float>(12.0 * std::log2(frequencyHz / std::max(referenceHz, 1.0f)) + noteA4);
}

} // namespace

void PitchTracker::prepare(double sampleRate) {
    // Comes first, as the detector and the refiner are sized from it.
    sizes = {.sampleRate = sampleRate};
    detector.prepare(sizes.lagsDecimated, sizes.lagsDecimated + 2);
    refiner.prepare(sizes.windowLength);
    reset();
}

void PitchTracker::reset() noexcept {
    history.clear();
    outlierFilter = {};
    jumpGuard = {};
    corrector = {};
    prevVoiced = false;
    lastPeriod = 0.0f;
    // Makes the first voice start a new phrase.
    unvoicedTime = silentForEver;
    frameDecimator = 0;
}

void PitchTracker::analyse(const float* decimated, const float* fullRate, std::int64_t sampleCounter) noexcept {
    const Measurement heard = measure(decimated, fullRate);
    const bool voiced = isVoiced(heard);
    PitchFrame frame = voiced ? followVoice(heard) : followPause();
    // Set only now, as the steps above need to know whether the hop before was voiced.
    prevVoiced = voiced;

    // Follows the update of the period and the correction, which it records. The frame takes the
    // time that the history settled on, which may be later than the one asked for.
    frame.time = history.append({timeOf(heard, sampleCounter), voicedPeriod(), corrector.correction, voiced});
    frameDecimator = (frameDecimator + 1) % hopsPerFrame;
    if (frameDecimator == 0) pushFrame(frame);
}

// The destination must have room for maxFrames; fewer are written when fewer are waiting.
int PitchTracker::popFrames(PitchFrame* destination, int maxFrames) noexcept {
    int count = 0;
    frameQueue.read(maxFrames).forEach([&](int slot) { destination[count++] = frames[slot]; });
    return count;
}

/// A frame that finds the queue full is dropped.
void PitchTracker::pushFrame(const PitchFrame& frame) noexcept {
    frameQueue.write(1).forEach([&](int slot) { frames[slot] = frame; });
}

float PitchTracker::aperiodicityLimit() const noexcept {
    return 0.1f + 0.4f * std::clamp(settings.tracking, 0.0f, 1.0f);
}

PitchTracker::Measurement PitchTracker::measure(const float* decimated, const float* fullRate) noexcept {
    const VoiceRange range = voiceRanges[std::clamp(settings.voice, 0, static_cast<int>(voiceRanges.size()) - 1)];
    const double decimatedRate = sizes.sampleRate / sizes.decimation;
    // Lags count decimated samples: at 12000 Hz, a range of 110 to 1400 Hz spans lags from about
    // 8.6 to 109.
    const auto maxLag = static_cast<float>(std::min<double>(decimatedRate / range.lowHz, sizes.lagsDecimated));
    const auto minLag = static_cast<float>(decimatedRate / range.highHz);

    const auto decimation = static_cast<float>(sizes.decimation);
    const float previous = voicedPeriod() / decimation;
    const int window =
        settings.live ? liveWindow(prevVoiced ? previous : 0.5f * maxLag, sizes.lagsDecimated) : sizes.lagsDecimated;
    // The limit reaches 0.15 at a tracking of 0.125. Above that, tracking changes only what
    // isVoiced accepts, not the search.
    const float threshold = std::min(aperiodicityLimit(), highestYinThreshold);
    const YinResult found = detector.search(decimated, window, minLag, maxLag, threshold, previous);

    // Scales the period and the window back to samples at the full rate.
    Measurement heard{found.period * decimation, found.aperiodicity, found.level, sizes.decimation * window};
    if (heard.period > 0.0f && sizes.decimation > 1) {
        // Keeps the refiner's comparison short enough to leave space for the longest lag and its
        // margin.
        const int room = sizes.windowLength - sizes.maxLag - (AnalysisGeometry::refinementMargin - 1);
        heard.period = refiner.refine(fullRate, sizes.windowLength, std::min(room, heard.windowSamples), heard.period,
                                      std::min(sizes.decimation + 2, FullRateRefiner::widestRadius));
    }
    return heard;
}

bool PitchTracker::isVoiced(const Measurement& heard) const noexcept {
    const bool audible = heard.period > 0.0f && heard.level > (prevVoiced ? sustainLevel : onsetLevel);
    if (!audible) return false;
    if (!prevVoiced) return heard.aperiodicity < aperiodicityLimit();

    // After a voiced hop lastPeriod is above 0, which the logarithm needs.
    const bool steady = octavesBetween(heard.period, lastPeriod) < steadyOctaves;
    return heard.aperiodicity < aperiodicityLimit() + (steady ? steadyRoughness : sustainRoughness);
}

PitchFrame PitchTracker::followVoice(const Measurement& heard) noexcept {
    const float period =
        settings.live ? outlierFilter.holdLeapOnce(heard.period) : outlierFilter.medianOfThree(heard.period);
    const float pitch = pitchOf(sizes.sampleRate / period, settings.referenceHz);
    const float confidence = std::clamp(1.0f - heard.aperiodicity, 0.0f, 1.0f);
    // Read before unvoicedTime is cleared below, so a short gap still counts as the same phrase.
    const bool legato = prevVoiced || unvoicedTime < phraseGapSeconds;

    const bool suspect = jumpGuard.isSuspect({period, lastPeriod, heard.aperiodicity, hopSeconds(), legato});
    // On a doubtful jump the note and the correction stay as they were and the key learns nothing.
    // The period is still stored, so that the guard can see whether the jump holds steady.
    if (!suspect) {
        corrector.follow({pitch, hopSeconds(), legato}, settings, held);
        keyDetector.add(pitch, confidence, heard.level, hopSeconds());
    }
    lastPeriod = period;
    unvoicedTime = 0.0f;
    return {pitch, pitch + corrector.correction, confidence, corrector.currentNote, !suspect};
}

PitchFrame PitchTracker::followPause() noexcept {
    // Periods from before a gap must not be weighed against those after it, while the note
    // outlasts a short gap.
    outlierFilter = {};
    unvoicedTime += hopSeconds();
    if (unvoicedTime > phraseGapSeconds) corrector = {};
    return {};
}

/// A finding describes the middle of the samples that were compared; the median makes it one hop older still.
double PitchTracker::timeOf(const Measurement& heard, std::int64_t sampleCounter) const noexcept {
    // With a window of 800, a period of 200 and a hop of 128, the finding lies 400 + 128 + 100 =
    // 628 samples back, or 500 in live mode.
    const double delay = 0.5 * heard.windowSamples + (settings.live ? 0 : sizes.hop);
    // Before the first voice there is no period, so half the longest lag stands in.
    const double period = lastPeriod > 0.0f ? lastPeriod : 0.5 * sizes.maxLag;
    return static_cast<double>(sampleCounter) - delay - 0.5 * period;
}

} // namespace tarnovela::dsp
