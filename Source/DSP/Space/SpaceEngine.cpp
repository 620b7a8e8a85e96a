/*
 * Runs each block through the tape delay and then, in chunks, through the predelay, the active
 * reverb model and an equal-power mix with the dry signal. Every `process` call first copies
 * `settings` into the parts, so changes take effect at block boundaries and the mix levels glide
 * from there. A change of reverb mode leaves the former model running on silence until it has
 * stayed quiet for a while. Once the reverb is switched off and has faded, its models stand still
 * and are cleared before they sound again. `prepare` has to come first, as `process` leaves the
 * buffer untouched until then.
 */
#include "DSP/Space/SpaceEngine.h"

#include "DSP/Decay.h"
#include "DSP/Space/WetDry.h"

#include <limits>
#include <utility>

namespace tarnovela::dsp {
namespace {

constexpr float quietLevel = 1e-5f;
constexpr double quietSecondsToStop = 0.1;

constexpr double sustainingLoopGain = 0.999;
constexpr double longestTailSeconds = 30.0;

/// Brings the plate down to the loudness of the spring.
constexpr float gainOf(ReverbMode model) noexcept { return model == ReverbMode::spring ? 1.0f : 0.82f; }

// Grows tenfold over the range: size 0 gives 0.02 s, 0.5 about 0.063 s and 1 gives 0.2 s.
template <typename Real> Real springSecondsFor(Real size) noexcept {
    return static_cast<Real>(0.02) * std::pow(Real{10}, clampToUnit(size));
}

// Falls by a factor of 60 over the range: damping 0 gives 12000 Hz, 0.5 about 1549 Hz and 1 gives
// 200 Hz.
float springDampingHzFor(float damping) noexcept { return 12000.0f * std::pow(1.0f / 60.0f, clampToUnit(damping)); }

double reverbTailSeconds(const SpaceSettings& settings) noexcept {
    if (!settings.reverbOn || settings.reverbMix <= 0.0f) return 0.0;
    // Only the spring adds an onset. The default settings give 0.04 + 1.2 * 1.052 + 1.4 * 0.0594,
    // about 1.39 s.
    const double onsetSeconds =
        settings.reverbMode == ReverbMode::spring ? 1.4 * springSecondsFor<double>(settings.size) : 0.0;
    return settings.predelayMs * 0.001 + 1.2 * settings.decaySeconds + onsetSeconds;
}

} // namespace

// With sync, division 6 is 0.75 of a beat, so 120 bpm gives 0.5 * 0.75 = 0.375 s. The floor of 1
// bpm keeps a tempo of zero out of the division, and the clamp holds both kinds of time to what
// the tape accepts.
double SpaceEngine::delayTimeSeconds(const SpaceSettings& settings, double bpm) noexcept {
    const double seconds =
        settings.sync ? 60.0 / std::max(bpm, 1.0) * rowAt(divisionBeats, settings.division) : settings.timeMs * 0.001;
    return std::clamp(seconds, TapeDelay::shortestSeconds, TapeDelay::longestSeconds);
}

double SpaceEngine::tailSeconds(const SpaceSettings& settings, double bpm) noexcept {
    double delayTail = 0.0;
    if (settings.delayOn && settings.delayMix > 0.0f) {
        const double loopGain = TapeDelay::effectiveFeedback(settings.feedback, settings.driveDb);
        // Returns ahead of the cap below, so a self-sustaining loop is reported as infinite and
        // not as 30 s.
        if (loopGain >= sustainingLoopGain) return std::numeric_limits<double>::infinity();

        const double seconds = delayTimeSeconds(settings, bpm);
        // The two reversing modes count two more delay times, 0.75 s for a delay of 0.375 s.
        delayTail = echoTailSeconds(loopGain, seconds) + (settings.mode == DelayMode::normal ? 0.0 : 2.0 * seconds);
    }
    // The tails add up because the reverb is fed by the delay's output.
    return std::min(delayTail + reverbTailSeconds(settings), longestTailSeconds);
}

void SpaceEngine::prepare(double rate, int maxBlockSize) {
    sampleRate = usableSampleRate(rate);
    tape.prepare(sampleRate);
    spring.prepare(sampleRate);
    plate.prepare(sampleRate, maxBlockSize);
    predelay.prepare(sampleRate);
    reverbMix = reverbOnLevel = {onePoleCoefficient(mixGlideSeconds, sampleRate)};
    prepared = true;
    reset();
}

// The targets are set first, so that the snaps land on the present settings instead of gliding
// there from old values.
void SpaceEngine::reset() noexcept {
    passOnSettings();
    tape.reset();
    restartReverb();
    reverbMix.snap();
    reverbOnLevel.snap();
    predelay.snap();
}

void SpaceEngine::passOnSettings() noexcept {
    tape.settings = settings;
    // Overwrites the copied field, so whatever `settings.delayTimeSeconds` holds has no effect.
    tape.settings.delayTimeSeconds = delayTimeSeconds(settings, bpm.load());
    reverbMix.target = settings.reverbMix;
    reverbOnLevel.target = settings.reverbOn ? 1.0 : 0.0;
    predelay.aimAt(settings.predelayMs);
    spring.parameters = {.timeSeconds = springSecondsFor(settings.size),
                         .decaySeconds = settings.decaySeconds,
                         .dampingHz = springDampingHzFor(settings.damping),
                         .tone = settings.tone,
                         .shape = settings.shape,
                         .scatter = settings.scatter,
                         .chaos = settings.chaos,
                         .width = settings.width,
                         .drip = settings.drip};
    plate.parameters = {.size = settings.size,
                        .decaySeconds = settings.decaySeconds,
                        .damping = settings.damping,
                        .tone = settings.tone,
                        .chaos = settings.chaos,
                        .width = settings.width};
}

void SpaceEngine::restartReverb() noexcept {
    spring.reset();
    plate.reset();
    predelay.clear();
    activeModel = settings.reverbMode;
    fading = false;
}

void SpaceEngine::process(juce::AudioBuffer<float>& buffer, juce::AudioPlayHead* playHead) noexcept {
    const Block block{buffer};
    if (!prepared || block.isEmpty()) return;

    HostPosition host = readPlayHead(playHead, bpm.load());
    // Stored before `passOnSettings`, which loads it to work out the synced delay time for this
    // very block.
    bpm.store(host.bpm);
    if (!settings.sync) host.playingPpq.reset();
    passOnSettings();

    tape.process(block, host);
    block.inChunks(Predelay::chunkSamples, [this](const Block& chunk) { processReverb(chunk); });
}

void SpaceEngine::processReverb(const Block& block) noexcept {
    // After switching off, the reverb goes on running until its level has glided below the
    // threshold. From then on the block keeps the tape's output as it is, and the level starts
    // from exactly zero when the reverb returns.
    if (!settings.reverbOn && (idle || reverbOnLevel.value < switchedOffLevel)) {
        idle = true;
        reverbOnLevel.value = 0.0;
        return;
    }
    // The predelay and models still hold sound from before the pause. The restart also adopts the
    // current mode, so the next line starts no crossfade after waking.
    if (std::exchange(idle, false)) restartReverb();
    if (settings.reverbMode != activeModel) switchModel();

    const int numSamples = block.numSamples;
    predelay.process(block, predelayed);
    runModel(activeModel, predelayed, wet, numSamples);
    for (auto& channel : wet) juce::FloatVectorOperations::multiply(channel.data(), gainOf(activeModel), numSamples);
    // Comes after the gain above, since the former model is added with a gain of its own.
    if (fading) addPreviousModel(numSamples);
    mixReverb(block);
}

/// The new model starts from silence, and the old one rings out beside it.
void SpaceEngine::switchModel() noexcept {
    activeModel = settings.reverbMode;
    if (activeModel == ReverbMode::spring)
        spring.reset();
    else
        plate.reset();
    fading = true;
    quietCount = 0;
}

void SpaceEngine::runModel(ReverbMode model, const Chunk& input, Chunk& output, int numSamples) noexcept {
    if (model == ReverbMode::spring)
        spring.process(input[0].data(), input[1].data(), output[0].data(), output[1].data(), numSamples);
    else
        plate.process(input[0].data(), input[1].data(), output[0].data(), output[1].data(), numSamples);
}

void SpaceEngine::addPreviousModel(int numSamples) noexcept {
    // The former model gets no new input, so only what it already holds is heard.
    static constexpr Chunk silence{};
    const ReverbMode previous = activeModel == ReverbMode::spring ? ReverbMode::plate : ReverbMode::spring;
    runModel(previous, silence, previousWet, numSamples);

    float peak = 0.0f;
    for (int channel = 0; channel < maxChannels; ++channel) {
        for (int i = 0; i < numSamples; ++i) {
            wet[channel][i] += gainOf(previous) * previousWet[channel][i];
            peak = std::max(peak, std::abs(previousWet[channel][i]));
        }
    }
    // Only unbroken quiet counts, in whole chunks: at 48 kHz more than 4800 samples are needed,
    // which chunks of 256 reach with the 19th, at 4864. One louder sample sets the count back to
    // zero.
    quietCount = peak < quietLevel ? quietCount + numSamples : 0;
    fading = quietCount <= static_cast<int>(quietSecondsToStop * sampleRate);
}

/// The gains cost a sine and a cosine, so they are worked out for each sample only while they move.
void SpaceEngine::mixReverb(const Block& block) noexcept {
    // A mono block reads only `wet[0]`, so the mean of both sides is put there.
    if (block.numChannels == 1)
        for (int i = 0; i < block.numSamples; ++i) wet[0][i] = (wet[0][i] + wet[1][i]) / 2.0f;

    if (reverbMix.isAtRest() && reverbOnLevel.isAtRest())
        mixSamples(block, 0, block.numSamples);
    else
        for (int i = 0; i < block.numSamples; ++i) mixSamples(block, i, i + 1);
}

// Both glides advance once per call, not per sample, so a range longer than one sample is right
// only while they are at rest. The block still holds the dry signal here and is overwritten in
// place.
inline void SpaceEngine::mixSamples(const Block& block, int start, int end) noexcept {
    const WetDry gains = equalPowerMix(reverbMix.next(), reverbOnLevel.next());
    const auto wetGain = static_cast<float>(gains.wet), dryGain = static_cast<float>(gains.dry);
    for (int channel = 0; channel < block.numChannels; ++channel)
        for (int i = start; i < end; ++i)
            block.at(channel, i) = wetGain * wet[channel][i] + dryGain * block.at(channel, i);
}

} // namespace tarnovela::dsp
