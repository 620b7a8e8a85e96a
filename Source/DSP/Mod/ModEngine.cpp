/*
 * Runs the modulation over blocks of audio and adds the effect's filtered difference, scaled by an
 * on/off ramp, to the input in the buffer. `setSettings` only stores the settings; `process` aims
 * the smoothers and ramps at them, requests the fades and then takes one of three ways: filling
 * the rings alone, working sample by sample, or a shortcut once nothing moves. `controls` links
 * the parts: the smoothers fill some of it, `updateEffects` the rest, and the effects read it.
 * Whichever way is taken, the chorus and flanger rings go on receiving sound. `prepare` has to
 * come first.
 */
#include "DSP/Mod/ModEngine.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace tarnovela::dsp {
namespace {

constexpr double polaritySeconds = 0.03;
constexpr double typeFadeSeconds = 0.03;
constexpr double voicingFadeSeconds = 0.05;
constexpr double shapeFadeSeconds = 0.1;

/// The tone filter fades in over this much of its control, so that Tone 0 is truly open.
constexpr double toneFadeIn = 0.05;
// As an amplitude, 240 dB below full scale.
constexpr double rungOutLevel = 1e-12;

ModSettings sanitised(ModSettings s) noexcept {
    s.rateHz = clampedOr(s.rateHz, 0.05f, 10.0f, 0.6f);
    s.depth = clampedOr(s.depth, 0.0f, 1.0f, 0.4f);
    s.mix = clampedOr(s.mix, 0.0f, 1.0f, 0.0f);
    s.feedback = clampedOr(s.feedback, -0.9f, 0.9f, 0.0f);
    s.manual = clampedOr(s.manual, 0.0f, 1.0f, 0.5f);
    s.spread = clampedOr(s.spread, 0.0f, 1.0f, 1.0f);
    s.lowCutHz = clampedOr(s.lowCutHz, 20.0f, 1000.0f, 150.0f);
    s.tone = clampedOr(s.tone, 0.0f, 1.0f, 0.15f);
    // The phaser uses this count as an index into its compensation table and its sections'
    // outputs, so it has to stay within 1 to 6.
    s.notches = std::clamp(s.notches, 1, ModMappings::maxNotches);
    if (s.type != ModType::flanger && s.type != ModType::phaser) s.type = ModType::chorus;
    return s;
}

constexpr double polarityOf(double resonance) noexcept { return resonance < 0.0 ? -1.0 : 1.0; }

/// One bad sample would go round the feedback loops for ever.
float effectInput(float x) noexcept { return finiteOr(x, 0.0f); }

/// The same as pushing each sample as `effectInput` leaves it, in runs that the ring does not wrap within. Of a run
/// longer than the ring only the last ring's worth can stay.
void pushSafely(DelayLine& ring, const float* input, int count) noexcept {
    // The mask works only for a length that is a power of two. With 1000 samples for a ring of 512
    // the first 488 are skipped, and the index starts 488 further on, so that it ends where 1000
    // single pushes would leave it.
    const int length = ring.mask + 1;
    const int overwritten = std::max(0, count - length);
    int index = (ring.writeIndex + overwritten) & ring.mask;
    for (int i = overwritten; i < count;) {
        // A run ends with the input or at the ring's end: from index 1000 of 1024, 100 samples go
        // in as 24 and then 76.
        const int run = std::min(count - i, length - index);
        std::transform(input + i, input + i + run, ring.storage.begin() + index, effectInput);
        i += run;
        index = (index + run) & ring.mask;
    }
    ring.writeIndex = index;
}

} // namespace

// A smoother left out of this list would neither snap nor advance, and `isSteady` would not wait
// for it.
std::array<Glide*, 7> ModEngine::Smoothers::all() noexcept {
    return {&log2Rate, &depth, &manual, &spread, &feedback, &logLowCut, &tone};
}

bool ModEngine::Smoothers::areAtRest() noexcept { return std::ranges::all_of(all(), &Glide::isAtRest); }

void ModEngine::Smoothers::prepare(double sampleRate) noexcept {
    // The rate and the low cut glide as logarithms, so that equal steps are equal ratios: halfway
    // from 1 Hz to 4 Hz lies 2 Hz.
    log2Rate = {settlingCoefficient(0.3, sampleRate)};
    depth = manual = spread = {settlingCoefficient(0.2, sampleRate)};
    feedback = logLowCut = tone = {settlingCoefficient(0.1, sampleRate)};
}

void ModEngine::Smoothers::aimAt(const ModSettings& settings, double bpm) noexcept {
    log2Rate.target = std::log2(lfoRateHz(settings, bpm));
    depth.target = settings.depth;
    manual.target = settings.manual;
    spread.target = settings.spread;
    feedback.target = settings.feedback;
    logLowCut.target = std::log(static_cast<double>(settings.lowCutHz));
    tone.target = settings.tone;
}

void ModEngine::Smoothers::snap() noexcept {
    for (Glide* glide : all()) glide->snap();
}

void ModEngine::Smoothers::advance() noexcept {
    for (Glide* glide : all()) glide->next();
}

void ModEngine::OutputFilter::set(double lowCutHz, double tone, double sampleRate) noexcept {
    safeBass.setCutoff(lowCutHz, sampleRate);
    toneFilter.setCutoff(toneCutoffHz(tone, sampleRate), sampleRate);
    // Tone 0.025 mixes the open and the filtered sound half and half; from 0.05 on only the
    // filtered one is left.
    toneBlend = clampToUnit(tone / toneFadeIn);
}

void ModEngine::OutputFilter::reset() noexcept {
    safeBass.reset();
    toneFilter.reset();
}

ChannelPair ModEngine::OutputFilter::process(ChannelPair x) noexcept {
    const ChannelPair open = safeBass.highPass(x);
    return crossfade(open, toneFilter.lowPass(open), ChannelPair(toneBlend));
}

bool ModEngine::OutputFilter::hasRungOut() const noexcept {
    // Both filters have to be quiet in both lanes, or one channel's tail would be cut off.
    return xsimd::all(xsimd::max(safeBass.largestState(), xsimd::abs(toneFilter.state)) < rungOutLevel);
}

void ModEngine::prepare(double rate, int /*maxBlockSize*/, int channelCount) {
    sampleRate = usableSampleRate(rate);
    numChannels = usableChannelCount(channelCount);
    chorus.prepare(sampleRate);
    flanger.prepare(sampleRate);
    phaser.prepare(sampleRate);
    lfo.prepare(sampleRate);
    prepareGlides(sampleRate, onRamp, mixRamp);
    smoothers.prepare(sampleRate);
    polarity.coefficient = settlingCoefficient(polaritySeconds, sampleRate);
    inputMeter.prepare(sampleRate);
    outputMeter.prepare(sampleRate);
    prepared = true;
    reset();
}

void ModEngine::reset() noexcept {
    // Restarting an effect leaves its ring alone, so old sound has to be cleared here.
    for (DelayLine& ring : chorus.delays.rings) ring.clear();
    for (DelayLine& ring : flanger.delays.rings) ring.clear();
    updateTargets();
    onRamp.setCurrentAndTargetValue(oneIf(settings.on));
    // Being off counts as idle, so that the first block after switching on starts afresh.
    idle = !settings.on;
}

void ModEngine::setSettings(const ModSettings& requested) noexcept { settings = sanitised(requested); }

/// Starts afresh at the settings, with nothing left to glide or to fade.
void ModEngine::updateTargets() noexcept {
    type.snapTo(settings.type);
    chorus.ensemble.snapTo(settings.ensemble);
    phaser.notches.snapTo(settings.notches);
    lfo.shape.snapTo(settings.shape);
    lfo.glide.finish();
    lfo.unlock();

    mixRamp.setCurrentAndTargetValue(settings.mix);
    smoothers.aimAt(settings, bpm);
    smoothers.snap();
    readSmoothers();
    polarity.value = polarityOf(resonantFeedback(settings.feedback, settings.mix));

    // Has to follow the snapping above: the chorus works out its starting sweeps from `controls`
    // and the LFO's current shape, and would otherwise start from old ones.
    for (const ModType each : {ModType::chorus, ModType::flanger, ModType::phaser}) resetTypeState(each);
    outputFilter.reset();
    updateFilters();
    filterClock.reset();
    asleep = false;
}

void ModEngine::resetTypeState(ModType which) noexcept {
    switch (which) {
    case ModType::chorus: return chorus.restart(controls, lfo);
    case ModType::flanger: return flanger.restart();
    case ModType::phaser: return phaser.restart();
    }
}

void ModEngine::readSmoothers() noexcept {
    controls.rateHz = rateHz(smoothers.log2Rate.value, [](double log2Rate) { return std::exp2(log2Rate); });
    controls.depth = smoothers.depth.value;
    controls.manual = smoothers.manual.value;
    controls.spread = smoothers.spread.value;
    controls.feedback = smoothers.feedback.value;
}

void ModEngine::updateFilters() noexcept {
    const double lowCutHz = std::exp(smoothers.logLowCut.value);
    outputFilter.set(lowCutHz, smoothers.tone.value, sampleRate);
}

void ModEngine::process(juce::AudioBuffer<float>& buffer, juce::AudioPlayHead* playHead) noexcept {
    const Block block{buffer, numChannels};
    if (!prepared || block.isEmpty()) return;

    const HostPosition host = readPlayHead(playHead, bpm);
    bpm = host.bpm;
    // The smoothers do not advance while idle, so they jump to the present settings, and the ramp
    // then brings the effect in from nothing.
    if (settings.on && idle) {
        updateTargets();
        onRamp.setCurrentAndTargetValue(0.0f);
    }
    onRamp.setTargetValue(oneIf(settings.on));
    mixRamp.setTargetValue(settings.mix);
    smoothers.aimAt(settings, bpm);

    inputMeter.update(buffer, block.numChannels);
    lfo.syncToHost(settings, host, block.numSamples);
    if (hasFadedOut()) {
        fillRings(block);
        outputMeter.take(inputMeter.lastReading); // The input passes untouched.
    } else {
        startFades();
        // The first sample takes the full path because that is what moves the smoothers and works
        // out the controls that `isSteady` judges. Targets do not change within a block, so one
        // check serves the rest of it.
        processSample(block, 0);
        if (isSteady()) {
            for (int i = 1; i < block.numSamples; ++i) processSteadySample(block, i);
        } else {
            for (int i = 1; i < block.numSamples; ++i) processSample(block, i);
        }
        lfoPhase.store(static_cast<float>(lfo.phase()));
        outputMeter.update(buffer, block.numChannels);
    }
    idle = hasFadedOut();
    active.store(!idle);
}

void ModEngine::startFades() noexcept {
    // The incoming effect's feedback and sweeps date from when it was last heard. Its ring has
    // been fed meanwhile and is kept.
    if (type.request(settings.type, typeFadeSeconds * sampleRate)) resetTypeState(type.current);
    chorus.ensemble.request(settings.ensemble, voicingFadeSeconds * sampleRate);
    phaser.notches.request(settings.notches, voicingFadeSeconds * sampleRate);
    lfo.shape.request(settings.shape, shapeFadeSeconds * sampleRate);
}

/// Every fade but that between types.
std::array<Fade*, 4> ModEngine::voicingFades() noexcept {
    return {&chorus.ensemble.fade, &phaser.notches.fade, &lfo.shape.fade, &lfo.glide};
}

void ModEngine::processSample(const Block& block, int i) noexcept {
    const float onGain = onRamp.getNextValue();
    const float mix = mixRamp.getNextValue();
    smoothers.advance();
    readSmoothers();

    // A falling mix runs on until it reaches 0, and a setting above 0 counts even while the ramp
    // still reads 0. A type fade has to keep the effect running, since only `runEffect` advances
    // it.
    if (mix != 0.0f || settings.mix > 0.0f || type.fade.isRunning())
        runEffect(block, i, onGain, mix);
    else
        ringOut(block, i, onGain);
    // Also advances while the mix is 0, so that the LFO does not stop and resume at an old place.
    lfo.advance(controls.rateHz, i);
}

/// True when nothing but the LFO and the audio moves any more: no ramp, no smoother, no fade, no sweep. The controls
/// that the last sample worked out then hold for the rest of the block, and working them out again would change
/// nothing.
bool ModEngine::isSteady() noexcept {
    const bool effectRuns = settings.mix > 0.0f && !asleep;
    const bool rampsRest = !onRamp.isSmoothing() && !mixRamp.isSmoothing();
    // The step is tried on a copy, so that asking does not move the polarity. It rests once a
    // further step would leave it exactly where it is.
    const bool polarityRests = OnePole{polarity}.next(polarityOf(controls.resonance)) == polarity.value;
    const bool fadesRest = !type.fade.isRunning() && std::ranges::none_of(voicingFades(), &Fade::isRunning);
    const bool sweepsRest = !type.isHeard(ModType::chorus) || chorus.isSettled();
    return effectRuns && rampsRest && polarityRests && fadesRest && sweepsRest && smoothers.areAtRest();
}

/// `processSample` with the controls of the sample before.
void ModEngine::processSteadySample(const Block& block, int i) noexcept {
    filterClock.tick(); // The filters' coefficients would come out as they are.
    PerChannel input{};
    for (int channel = 0; channel < block.numChannels; ++channel) input[channel] = effectInput(block.at(channel, i));
    const ChannelPair x{input[0], input[1]};
    // No type fade is running here, so one effect is enough and nothing has to be blended.
    const ChannelPair difference = voice(type.current, x);
    for (int channel = 0; channel < block.numChannels; ++channel) {
        const auto sample = static_cast<float>(input[channel]);
        if (type.current != ModType::chorus) chorus.delays.rings[channel].push(sample);
        if (type.current != ModType::flanger) flanger.delays.rings[channel].push(sample);
    }
    addToOutput(block, i, onRamp.getTargetValue(), outputFilter.process(difference));
    lfo.advance(controls.rateHz, i);
}

void ModEngine::runEffect(const Block& block, int i, double onGain, double mix) noexcept {
    // Nothing updated the effect while it slept, so its loop and sweeps start again from the
    // present controls.
    if (std::exchange(asleep, false)) resetTypeState(type.current);
    if (filterClock.tick()) updateFilters();
    updateEffects(mix);

    PerChannel input{};
    for (int channel = 0; channel < block.numChannels; ++channel) input[channel] = effectInput(block.at(channel, i));
    const ChannelPair x{input[0], input[1]};
    const ChannelPair difference = type.blend([&](ModType each) { return voice(each, x); });
    for (int channel = 0; channel < block.numChannels; ++channel) {
        const auto sample = static_cast<float>(input[channel]);
        // A heard effect pushes the input with its feedback in its own `process`. Pushing here as
        // well would move its ring on by two samples instead of one.
        if (!type.isHeard(ModType::chorus)) chorus.delays.rings[channel].push(sample);
        if (!type.isHeard(ModType::flanger)) flanger.delays.rings[channel].push(sample);
    }
    addToOutput(block, i, onGain, outputFilter.process(difference));
    advanceFades();
}

void ModEngine::addToOutput(const Block& block, int i, double onGain, ChannelPair difference) noexcept {
    const auto filtered = lanesOf(difference);
    for (int channel = 0; channel < block.numChannels; ++channel) {
        float& sample = block.at(channel, i);
        // The sum starts from the buffer's own sample, so that at an on gain of 0 the input passes
        // as it came.
        sample = static_cast<float>(sample + onGain * filtered[channel]);
    }
}

void ModEngine::updateEffects(double mix) noexcept {
    // The squares of the two gains add up to 1: mix 0 gives wet 0 and dry 1, mix 0.5 gives 0.707
    // for both.
    std::tie(controls.wet, controls.dry) =
        wetAndDry(mix, [](double share) { return std::pair{std::sin(share * pi / 2.0), std::cos(share * pi / 2.0)}; });
    controls.resonance = resonance(std::pair{controls.feedback, mix}, [](std::pair<double, double> feedbackAndMix) {
        return resonantFeedback(feedbackAndMix.first, feedbackAndMix.second);
    });
    // Needs the resonance from the lines above. When its sign changes, the polarity glides through
    // 0 instead of jumping, which would be heard as a click.
    controls.polarity = polarity.next(polarityOf(controls.resonance));

    if (type.isHeard(ModType::chorus)) chorus.update(controls, lfo);
    if (type.isHeard(ModType::flanger)) flanger.update(controls, lfo);
    if (type.isHeard(ModType::phaser)) phaser.update(controls);
}

ChannelPair ModEngine::voice(ModType which, ChannelPair x) noexcept {
    if (which == ModType::flanger) return flanger.process(x, controls, lfo);
    if (which == ModType::phaser) return phaser.process(x, controls, lfo);
    return chorus.process(x, controls, lfo);
}

void ModEngine::advanceFades() noexcept {
    if (type.fade.isRunning()) {
        type.fade.advance();
        // The outgoing effect has just fallen silent, so its loop can be cleared without a click.
        if (!type.fade.isRunning()) resetTypeState(type.previous);
    }
    for (Fade* fade : voicingFades()) fade->advance();
}

void ModEngine::ringOut(const Block& block, int i, double onGain) noexcept {
    fillRings(block, i);
    if (!asleep) {
        // The effect adds nothing any more, but the filters still hold some of it; feeding them 0
        // lets that die away.
        addToOutput(block, i, onGain, outputFilter.process(0.0));
        asleep = outputFilter.hasRungOut();
        if (asleep) {
            outputFilter.reset();
            // `advanceFades` is not called during sleep, so a fade left half done would resume in
            // the middle on waking.
            for (Fade* fade : voicingFades()) fade->finish();
        }
    }
    // Goes on during sleep as well, so that the filters do not wake with the cutoffs of long ago.
    if (filterClock.tick()) updateFilters();
}

/// An effect that comes in must find the last moments in its ring, or it would begin with a gap.
void ModEngine::fillRings(const Block& block) noexcept {
    for (int channel = 0; channel < block.numChannels; ++channel) {
        const float* const input = &block.at(channel, 0);
        pushSafely(chorus.delays.rings[channel], input, block.numSamples);
        pushSafely(flanger.delays.rings[channel], input, block.numSamples);
    }
}

void ModEngine::fillRings(const Block& block, int i) noexcept {
    for (int channel = 0; channel < block.numChannels; ++channel) {
        // Cleaned just as `pushSafely` does it, so that both ways of filling leave the same
        // samples in the rings.
        const float x = effectInput(block.at(channel, i));
        chorus.delays.rings[channel].push(x);
        flanger.delays.rings[channel].push(x);
    }
}

} // namespace tarnovela::dsp
