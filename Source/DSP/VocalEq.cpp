#include "DSP/VocalEq.h"

#include <utility>

namespace tarnovela::dsp {
namespace {

constexpr double firstSectionQ = 0.5411961;
constexpr double secondSectionQ = 1.30656296;

/// Two channels go through in the lanes of a vector, with the rounding of one channel at a time.
void filterFrame(Svf& filter, const Block& block, int index) noexcept {
    if (block.numChannels == 2) {
        StereoSvf stereo{filter};
        const auto [left, right] =
            lanesOf(stereo.tick(Double2{double{block.at(0, index)}, double{block.at(1, index)}}));
        stereo.storeStates(filter);
        block.at(0, index) = static_cast<float>(left);
        block.at(1, index) = static_cast<float>(right);
        return;
    }
    for (int channel = 0; channel < block.numChannels; ++channel)
        block.at(channel, index) = static_cast<float>(filter.tick(block.at(channel, index), channel));
}

} // namespace

void EqLowCut::prepare(double sampleRate) noexcept {
    first.sampleRate = second.sampleRate = sampleRate;
    prepareGlides(sampleRate, frequency, resonanceDb);
}

void EqLowCut::setTargets(float frequencyHz, float newResonanceDb) noexcept {
    frequency.setTargetValue(frequencyHz);
    resonanceDb.setTargetValue(newResonanceDb);
}

void EqLowCut::snapToTargets() noexcept { tune(finishGlide(frequency), finishGlide(resonanceDb)); }

void EqLowCut::process(const Block& block) noexcept {
    for (int i = 0; i < block.numSamples; ++i) {
        if (frequency.isSmoothing() || resonanceDb.isSmoothing())
            tune(frequency.getNextValue(), resonanceDb.getNextValue());
        filterFrame(first, block, i);
        filterFrame(second, block, i);
    }
}

/// Both sections share a frequency, and so the tangent of it; the resonance is turned into a gain only when it moves.
void EqLowCut::tune(float frequencyHz, float newResonanceDb) noexcept {
    if (newResonanceDb != tunedResonanceDb) {
        tunedResonanceDb = newResonanceDb;
        resonanceGain = dbToGain(double{newResonanceDb});
    }
    const double prewarped = prewarpedGain(frequencyHz, first.sampleRate);
    first.setFrequencyQ(frequencyHz, firstSectionQ, prewarped);
    second.setFrequencyQ(frequencyHz, secondSectionQ * resonanceGain, prewarped);
}

void EqBand::prepare(double sampleRate) noexcept {
    filter.sampleRate = sampleRate;
    prepareGlides(sampleRate, frequency, q, gainDb);
}

void EqBand::setTargets(const EqBandSettings& band) noexcept {
    frequency.setTargetValue(band.freqHz);
    q.setTargetValue(band.q);
    gainDb.setTargetValue(band.gainDb);
}

void EqBand::snapToTargets() noexcept {
    filter.setFrequencyQ(finishGlide(frequency), finishGlide(q));
    filter.setGainDb(finishGlide(gainDb));
}

void EqBand::process(const Block& block) noexcept {
    for (int i = 0; i < block.numSamples; ++i) {
        const bool tunes = frequency.isSmoothing() || q.isSmoothing();
        const bool gains = gainDb.isSmoothing();
        if (tunes && gains) {
            const float frequencyHz = frequency.getNextValue(), newQ = q.getNextValue();
            filter.setFrequencyQGainDb(frequencyHz, newQ, gainDb.getNextValue());
        } else if (tunes) {
            const float frequencyHz = frequency.getNextValue();
            filter.setFrequencyQ(frequencyHz, q.getNextValue());
        } else if (gains) {
            filter.setGainDb(gainDb.getNextValue());
        }
        filterFrame(filter, block, i);
    }
}

void VocalEq::prepare(double sampleRate, int maxBlockSize, int numChannels) {
    const double rate = usableSampleRate(sampleRate);
    dry.setSize(usableChannelCount(numChannels), std::max(1, maxBlockSize));
    lowCut.prepare(rate);
    for (EqBand& band : bands) band.prepare(rate);
    prepareGlides(rate, onRamp);

    setSettings(settings);
    snapToTargets();
    clearFilterStates();
}

void VocalEq::setSettings(const EqSettings& newSettings) noexcept {
    settings = newSettings;
    auto& [low, mid, high, air] = bands;
    lowCut.setTargets(settings.lowCutHz, settings.lowCutResonanceDb);
    low.setTargets(settings.low);
    mid.setTargets(settings.mid);
    high.setTargets(settings.high);
    air.setTargets(settings.air);
    onRamp.setTargetValue(oneIf(settings.on));
}

void VocalEq::process(juce::AudioBuffer<float>& buffer) noexcept {
    const Block block{buffer, dry.getNumChannels()};
    if (block.isEmpty()) return;

    block.inChunks(dry.getNumSamples(),
                   [this](const Block& chunk) { process(chunk.channels.data(), chunk.numChannels, chunk.numSamples); });
}

void VocalEq::process(float* const* channels, int numChannels, int numSamples) noexcept {
    const bool wasIdle = std::exchange(idle, restsAtZero(onRamp));
    if (idle) return;
    if (wasIdle) wake();

    const Block block{channels, numChannels, numSamples};
    if (onRamp.isSmoothing())
        filterAndFade(block);
    else
        filter(block);
}

void VocalEq::snapToTargets() noexcept {
    lowCut.snapToTargets();
    for (EqBand& band : bands) band.snapToTargets();
    finishGlide(onRamp);
}

void VocalEq::clearFilterStates() noexcept {
    lowCut.first.reset();
    lowCut.second.reset();
    for (EqBand& band : bands) band.filter.reset();
}

/// The filters froze when the EQ went idle, and what they hold has nothing to do with the present signal.
void VocalEq::wake() noexcept {
    snapToTargets();
    clearFilterStates();
    onRamp.setCurrentAndTargetValue(0.0f);
    onRamp.setTargetValue(1.0f);
}

bool VocalEq::glides() const noexcept {
    const auto bandGlides = [](const EqBand& band) {
        return band.frequency.isSmoothing() || band.q.isSmoothing() || band.gainDb.isSmoothing();
    };
    return lowCut.frequency.isSmoothing() || lowCut.resonanceDb.isSmoothing() || std::ranges::any_of(bands, bandGlides);
}

namespace {

/// Sections in series, each one frame behind the section before it. On a frame, a section waits for the one before it;
/// skewed like this, every section works on a frame of its own and none waits, while each still sees the same inputs
/// in the same order. Each section's output is rounded to single precision, as it is when it goes back into a block.
template <std::size_t count> class SkewedChain {
public:
    explicit SkewedChain(std::array<StereoSvf, count>& chain) noexcept : sections(chain) {}

    void process(float* left, float* right, int numSamples) noexcept {
        const int steps = numSamples + lag;
        for (int step = 0; step < steps; ++step) {
            if (step >= lag && step < numSamples)
                allSections(left, right, step);
            else
                someSections(left, right, step, numSamples);
        }
    }

private:
    static constexpr int lag = static_cast<int>(count) - 1;

    /// The last section first, so that each takes what the one before it gave on the previous step.
    void allSections(float* left, float* right, int step) noexcept {
        write(left, right, step - lag, sections[lag].tick(waiting[lag]));
        for (int section = lag - 1; section > 0; --section)
            waiting[section + 1] = roundedToFloat(sections[section].tick(waiting[section]));
        waiting[1] = roundedToFloat(sections[0].tick(Double2{double{left[step]}, double{right[step]}}));
    }

    /// Filling and emptying the chain: only the sections whose frame lies in the block.
    void someSections(float* left, float* right, int step, int numSamples) noexcept {
        for (int section = lag; section >= 0; --section) {
            const int frame = step - section;
            if (frame < 0 || frame >= numSamples) continue;
            const Double2 x = section == 0 ? Double2{double{left[frame]}, double{right[frame]}} : waiting[section];
            const Double2 y = sections[section].tick(x);
            if (section == lag)
                write(left, right, frame, y);
            else
                waiting[section + 1] = roundedToFloat(y);
        }
    }

    static void write(float* left, float* right, int frame, Double2 y) noexcept {
        const auto [leftOut, rightOut] = lanesOf(y);
        left[frame] = static_cast<float>(leftOut);
        right[frame] = static_cast<float>(rightOut);
    }

    std::array<StereoSvf, count>& sections;
    std::array<Double2, count> waiting{}; ///< What each section takes next; the first takes the block's own frame.
};

} // namespace

/// All six sections on both channels, in the lanes of a vector.
void VocalEq::filterStereoAtRest(const Block& block) noexcept {
    auto& [low, mid, high, air] = bands;
    std::array sections{StereoSvf{lowCut.first}, StereoSvf{lowCut.second}, StereoSvf{low.filter},
                        StereoSvf{mid.filter},   StereoSvf{high.filter},   StereoSvf{air.filter}};
    SkewedChain{sections}.process(block.channels[0], block.channels[1], block.numSamples);

    auto stored = sections.begin();
    for (Svf* filter : {&lowCut.first, &lowCut.second, &low.filter, &mid.filter, &high.filter, &air.filter})
        (stored++)->storeStates(*filter);
}

void VocalEq::filter(const Block& block) noexcept {
    if (block.numChannels == 2 && !glides()) {
        filterStereoAtRest(block);
    } else {
        lowCut.process(block);
        for (EqBand& band : bands) band.process(block);
    }

    // One bad sample would circle in the filters for good. Wherever it came in, it has reached the last of them.
    if (!bands.back().filter.integrators.isFinite()) clearFilterStates();
}

void VocalEq::filterAndFade(const Block& block) noexcept {
    for (int channel = 0; channel < block.numChannels; ++channel)
        dry.copyFrom(channel, 0, block.channels[channel], block.numSamples);
    filter(block);

    for (int i = 0; i < block.numSamples; ++i) {
        const float wetShare = onRamp.getNextValue();
        for (int channel = 0; channel < block.numChannels; ++channel)
            block.at(channel, i) = crossfade(dry.getSample(channel, i), block.at(channel, i), wetShare);
    }
}

} // namespace tarnovela::dsp
