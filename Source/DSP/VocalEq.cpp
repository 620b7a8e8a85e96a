#include "DSP/VocalEq.h"

#include <utility>

namespace tarnovela::dsp {
namespace {

constexpr double firstSectionQ = 0.5411961;
constexpr double secondSectionQ = 1.30656296;

void filterFrame(Svf& filter, const Block& block, int index) noexcept {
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

void EqLowCut::tune(float frequencyHz, float newResonanceDb) noexcept {
    first.setFrequencyQ(frequencyHz, firstSectionQ);
    second.setFrequencyQ(frequencyHz, secondSectionQ * dbToGain(double{newResonanceDb}));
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
        if (frequency.isSmoothing() || q.isSmoothing())
            filter.setFrequencyQ(frequency.getNextValue(), q.getNextValue());
        if (gainDb.isSmoothing()) filter.setGainDb(gainDb.getNextValue());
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

/// All six sections at once on each frame, with both channels in the lanes of a vector. Each section's output is
/// rounded to single precision, as it is when it goes back into the block.
void VocalEq::filterStereoAtRest(const Block& block) noexcept {
    auto& [low, mid, high, air] = bands;
    std::array sections{StereoSvf{lowCut.first}, StereoSvf{lowCut.second}, StereoSvf{low.filter},
                        StereoSvf{mid.filter},   StereoSvf{high.filter},   StereoSvf{air.filter}};
    float* const left = block.channels[0];
    float* const right = block.channels[1];
    for (int i = 0; i < block.numSamples; ++i) {
        Double2 x{double{left[i]}, double{right[i]}};
        for (StereoSvf& section : sections) x = roundedToFloat(section.tick(x));
        const auto [leftOut, rightOut] = lanesOf(x);
        left[i] = static_cast<float>(leftOut);
        right[i] = static_cast<float>(rightOut);
    }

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
