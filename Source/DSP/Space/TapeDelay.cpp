#include "DSP/Space/TapeDelay.h"

#include "DSP/Space/WetDry.h"

#include <algorithm>
#include <utility>

namespace tarnovela::dsp {
namespace {

/// A reverse head gets twice the longest delay away from the record head, and further while it fades. One that waits
/// for a beat that does not come restarts where the tape ends.
constexpr double tapeSeconds = 10.4;
constexpr int tapeMarginSamples = 66;

constexpr double speedSettlingSeconds = 0.7;
constexpr double filterGlideSeconds = 0.03;
constexpr double negligibleAmount = 0.0001;

// The two sides wobble apart, which widens the echo.
constexpr double wowNoiseHz = 1.0, flutterNoiseHz = 12.0;
constexpr std::array<std::array<TapeWobble::Setup, 2>, maxChannels> wobbleSetups{{
    {{{0.55, 0.0, wowNoiseHz, 101}, {7.3, 0.0, flutterNoiseHz, 202}}},
    {{{0.61, 0.25, wowNoiseHz, 108}, {7.9, 0.37, flutterNoiseHz, 215}}},
}};
constexpr double fullWowSpeedChange = 0.008, fullFlutterSpeedChange = 0.0015;

constexpr double headBumpHz = 90.0, headBumpDamping = 0.5, fullHeadBumpGain = 0.26;
constexpr double cutDamping = 0.707106782373095;
constexpr double runawayLevel = 1e6;

constexpr double duckAttackSeconds = 0.005, duckReleaseSeconds = 0.25;
constexpr double duckThresholdDb = -40.0, duckSpanDb = 30.0, fullDuckDb = 24.0;

/// Old tape loses treble, and the more the slower it runs.
double darkeningHz(double age, double delaySeconds, double sampleRate) noexcept {
    const double oldHz = std::clamp(9000.0 * std::sqrt(0.25 / delaySeconds), 2500.0, 16000.0);
    const double newHz = std::min(0.45 * sampleRate, 20000.0);
    return std::exp(std::log(newHz) + age * (std::log(oldHz) - std::log(newHz)));
}

} // namespace

std::array<Glide*, 12> TapeDelay::Controls::all() noexcept {
    return {&speed,   &mix, &onLevel, &feedbackGain, &reverseWeight, &driveDb,
            &ducking, &wow, &flutter, &hiCutHz,      &lowCutHz,      &age};
}

void TapeDelay::Controls::prepare(double sampleRate) noexcept {
    for (Glide* glide : all()) *glide = {onePoleCoefficient(mixGlideSeconds, sampleRate)};
    hiCutHz = lowCutHz = age = {onePoleCoefficient(filterGlideSeconds, sampleRate)};
    speed = {settlingCoefficient(speedSettlingSeconds, sampleRate)};
}

double TapeDelay::speedFor(const SpaceSettings& settings, double sampleRate) noexcept {
    return 1.0 / (sampleRate * std::clamp(settings.delayTimeSeconds, shortestSeconds, longestSeconds));
}

void TapeDelay::Controls::aimAt(const SpaceSettings& settings, double sampleRate) noexcept {
    speed.target = speedFor(settings, sampleRate);
    mix.target = settings.delayMix;
    onLevel.target = settings.delayOn ? 1.0 : 0.0;
    feedbackGain.target = effectiveFeedback(settings.feedback, settings.driveDb);
    reverseWeight.target = settings.mode == DelayMode::reverse ? 1.0 : 0.0;
    driveDb.target = settings.driveDb;
    ducking.target = settings.ducking;
    wow.target = settings.wow;
    flutter.target = settings.flutter;
    hiCutHz.target = settings.hiCutHz;
    lowCutHz.target = settings.lowCutHz;
    age.target = settings.age;
}

void TapeWobble::prepare(const std::array<Setup, 2>& newSetups, double sampleRate) noexcept {
    setups = newSetups;
    std::array<double, 2> turns{}, coefficients{}, scales{};
    for (int lane = 0; lane < 2; ++lane) {
        const Setup& setup = setups[lane];
        SlowNoise single;
        single.prepare(setup.seed, setup.noiseHz, sampleRate);
        random[lane] = single.random;
        coefficients[lane] = single.filter.coefficient;
        scales[lane] = single.scale;
        turns[lane] = twoPi * (setup.rateHz / sampleRate);
    }
    increment = {setups[0].rateHz / sampleRate, setups[1].rateHz / sampleRate};
    turnCos = {std::cos(turns[0]), std::cos(turns[1])};
    turnSin = {std::sin(turns[0]), std::sin(turns[1])};
    noiseCoefficient = Double2::load_unaligned(coefficients.data());
    noiseScale = Double2::load_unaligned(scales.data());
    draw();
    reset();
}

void TapeWobble::reset() noexcept {
    phase = {setups[0].startPhase, setups[1].startPhase};
    for (int lane = 0; lane < 2; ++lane) lookAgain(lane);
    noise = 0.0;
    // The first sample after the reset is owed what the generators gave the sample ahead.
    moveOn(drawn);
}

void TapeWobble::moveOn(Double2 fresh) noexcept {
    const Double2 before = phase;
    phase += increment;
    phase = xsimd::select(phase >= 1.0, phase - 1.0, phase);

    const Double2 turned = sine * turnCos + cosine * turnSin;
    cosine = cosine * turnCos - sine * turnSin;
    sine = turned;
    // Worked out afresh when a phase wraps, which keeps rounding from building up.
    const auto wrapped = phase < before;
    if (xsimd::any(wrapped))
        for (int lane = 0; lane < 2; ++lane)
            if (wrapped.get(lane)) lookAgain(lane);

    noise += (fresh - noise) * noiseCoefficient;
}

void TapeWobble::lookAgain(int lane) noexcept {
    auto sines = lanesOf(sine), cosines = lanesOf(cosine);
    const double angle = twoPi * phase.get(lane);
    sines[lane] = std::sin(angle);
    cosines[lane] = std::cos(angle);
    sine = Double2::load_unaligned(sines.data());
    cosine = Double2::load_unaligned(cosines.data());
}

// Of a boost only half is made up for, because the saturation takes the rest.
void TapeDelay::DriveGains::follow(double newDriveDb) noexcept {
    // Stored only when it moves: every sample copies these gains whole, and a copy that overlaps a store just made
    // waits until that store has gone out.
    if (newDriveDb == driveDb) return;
    driveDb = newDriveDb;
    drive = dbToGain(newDriveDb);
    makeUp = dbToGain(newDriveDb > 0.0 ? -newDriveDb / 2.0 : -newDriveDb);
}

void TapeDelay::Playback::updateFilters(const Controls& controls, double sampleRate) noexcept {
    const FilterControls now{controls.speed.value, controls.age.value, controls.hiCutHz.value, controls.lowCutHz.value};
    if (std::exchange(designedFor, now) == now) return;

    const double delaySeconds = 1.0 / controls.speed.value / sampleRate;
    dark.setCutoff(darkeningHz(controls.age.value, delaySeconds, sampleRate), sampleRate);
    hiCut.coefficients = designDampedSvf(controls.hiCutHz.value, cutDamping, sampleRate);
    lowCut.coefficients = designDampedSvf(controls.lowCutHz.value, cutDamping, sampleRate);
}

void TapeDelay::Playback::reset() noexcept {
    designedFor.reset();
    dark.reset();
    bump.reset();
    hiCut.reset();
    lowCut.reset();
    drive.reset();
}

Double2 TapeDelay::Playback::process(Double2 x, double age, const DriveGains& gains) noexcept {
    const Double2 darkened = dark.lowPass(x);
    const Double2 aged = darkened + fullHeadBumpGain * age * bump.bandPass(darkened);
    const Double2 y = drive.process(lowCut.highPass(hiCut.lowPass(aged)) * gains.drive) * gains.makeUp;
    const auto runaway = !(xsimd::abs(y) < runawayLevel);
    if (!xsimd::any(runaway)) return y;

    // A non-finite sample stays in every filter that it has passed.
    clearLanes(runaway);
    return xsimd::select(runaway, Double2(0.0), y);
}

template <typename Samples>
bool TapeDelay::Playback::processRun(std::span<Double2> run, const Samples& samples) noexcept {
    // Each filter's state stays in registers over the run, and goes back only once the whole run is known to be calm.
    auto darkFilter = dark;
    for (Double2& x : run) x = darkFilter.lowPass(x);
    auto bumpFilter = bump;
    for (std::size_t n = 0; n < run.size(); ++n)
        run[n] = run[n] + fullHeadBumpGain * samples[n].age * bumpFilter.bandPass(run[n]);
    auto hiCutFilter = hiCut;
    for (Double2& x : run) x = hiCutFilter.lowPass(x);
    auto lowCutFilter = lowCut;
    for (Double2& x : run) x = lowCutFilter.highPass(x);

    auto saturation = drive;
    auto calm = xsimd::batch_bool<double, xsimd::sse2>(true);
    for (std::size_t n = 0; n < run.size(); ++n) {
        const DriveGains& gains = samples[n].driveGains;
        run[n] = saturation.process(run[n] * gains.drive) * gains.makeUp;
        calm = calm && xsimd::abs(run[n]) < runawayLevel;
    }
    if (!xsimd::all(calm)) return false;
    dark = darkFilter;
    bump = bumpFilter;
    hiCut = hiCutFilter;
    lowCut = lowCutFilter;
    drive = saturation;
    return true;
}

void TapeDelay::Playback::clearLanes(xsimd::batch_bool<double, xsimd::sse2> runaway) noexcept {
    for (Double2* state : {&dark.state, &bump.s1, &bump.s2, &hiCut.s1, &hiCut.s2, &lowCut.s1, &lowCut.s2,
                           &drive.clipper.x1, &drive.clipper.F1})
        *state = xsimd::select(runaway, Double2(0.0), *state);
}

float TapeDelay::effectiveFeedback(float feedback, float driveDb) noexcept {
    return driveDb >= 0.0f ? feedback * std::pow(10.0f, -driveDb / 40.0f) : std::min(feedback, 1.0f);
}

void TapeDelay::prepare(double rate) {
    sampleRate = rate;
    for (int c = 0; c < maxChannels; ++c) {
        Channel& channel = channels[c];
        channel.tape.prepare(ceilToInt(tapeSeconds * rate) + tapeMarginSamples);
        channel.wobble.prepare(wobbleSetups[c], rate);
    }
    playback.bump.coefficients = designDampedSvf(headBumpHz, headBumpDamping, rate);
    heads.prepare(rate);
    controls.prepare(rate);
    duckEnvelope.setTimes(duckAttackSeconds, duckReleaseSeconds, rate);
    prepared = true;
    reset();
}

void TapeDelay::reset() noexcept {
    if (!prepared) return;
    controls.aimAt(settings, sampleRate);
    for (Glide* glide : controls.all()) glide->snap();

    for (Channel& channel : channels) channel.wobble.reset();
    startBlankTape(settings.mode);
    playback.reset();
    duckEnvelope.value = 0.0;
    filterClock.reset();
    pendingCount = 0;
    lastBeat.reset();
    awaitingFirstBlock = true;
}

/// As if the tape had always run at the speed it has now, with one head.
void TapeDelay::startBlankTape(DelayMode mode) noexcept {
    for (Channel& channel : channels) {
        channel.tape.reset(controls.speed.value);
        channel.repeatsCursor = channel.tape.freshCursor();
    }
    heads.reset(mode, controls.speed.value, freshCursor());
}

void TapeDelay::process(const Block& block, Transport transport) noexcept {
    if (!prepared || block.isEmpty()) return;

    // The host's tempo comes with its first block. Until then nothing has been recorded that a change of speed would
    // have to glide over, so the tape starts again at the speed that block asks for.
    if (std::exchange(awaitingFirstBlock, false)) {
        Glide& speed = controls.speed;
        speed.target = speedFor(settings, sampleRate);
        if (speed.target != speed.value) {
            speed.snap();
            startBlankTape(heads.mode());
        }
    }

    if (settings.mode != heads.mode()) {
        heads.changeMode(settings.mode, controls.speed.value, freshCursor());
        lastBeat.reset();
    }
    controls.aimAt(settings, sampleRate);
    if (settings.mode == DelayMode::normal) transport.playingPpq.reset();
    if (!transport.playingPpq) lastBeat.reset();

    // Controls at rest stay there until the next block, and another step would not move them.
    const bool controlsMove = !std::ranges::all_of(controls.all(), &Glide::isAtRest);
    if (!controlsMove && isResting()) {
        restFor(block.numSamples);
        return;
    }

    for (int i = 0; i < block.numSamples; ++i) {
        updateControls(block, controlsMove);
        if (isResting()) {
            finishPending(block);
            controls.onLevel.value = 0.0;
            for (Channel& channel : channels) channel.tape.runBlank(controls.speed.value, 1);
        } else {
            heads.updateHeads(gridAt(transport, i), controls.speed.value, freshCursor());
            processSample(block, i);
        }
    }
    finishPending(block);
}

void TapeDelay::updateControls(const Block& block, bool controlsMove) noexcept {
    if (controlsMove)
        for (Glide* glide : controls.all()) glide->next();
    if (filterClock.tick()) {
        finishPending(block);
        playback.updateFilters(controls, sampleRate);
    }
}

/// Off, and faded out.
bool TapeDelay::isResting() const noexcept { return !settings.delayOn && controls.onLevel.value < switchedOffLevel; }

/// A block during which the delay rests and its controls do not move, so the filters need designing once at most. The
/// tape runs on, so that no stale echo is waiting when it comes back.
void TapeDelay::restFor(int numSamples) noexcept {
    controls.onLevel.value = 0.0;
    for (int done = 0; done < numSamples;) {
        if (filterClock.tick()) playback.updateFilters(controls, sampleRate);
        done += filterClock.takeRun(numSamples - done);
    }
    for (Channel& channel : channels) channel.tape.runBlank(controls.speed.value, numSamples);
}

TapeHeads::Grid TapeDelay::gridAt(const Transport& transport, int sampleInBlock) noexcept {
    if (!transport.playingPpq) return TapeHeads::Grid::none;

    constexpr double roundingAllowance = 1e-9;
    const double restartBeats = transport.bpm * settings.delayTimeSeconds / 60.0 * heads.passLength();
    const double ppq = sampleInBlock * beatsPerSample(transport.bpm, sampleRate) + *transport.playingPpq;
    const double beat = std::floor(ppq / restartBeats + roundingAllowance);
    return std::exchange(lastBeat, beat) == beat ? TapeHeads::Grid::betweenBeats : TapeHeads::Grid::onBeat;
}

void TapeDelay::processSample(const Block& block, int i) noexcept {
    const int numChannels = block.numChannels;
    const int slot = pendingCount;
    Pending& sample = pending[slot];
    // The heads' search waits for the tape's new place, and the rest of the sample fills that wait.
    for (int c = 0; c < numChannels; ++c) {
        moveTape(channels[c]);
        planReads(c, sample.reads[c]);
    }
    if (numChannels == 1) channels[1].tape.follow(channels[0].tape);

    const Pair input{block.at(0, i), block.at(numChannels - 1, i)};
    const double duckGain = nextDuckGain(std::max(std::abs(input[0]), std::abs(input[1])));

    driveGains.follow(controls.driveDb.value);

    const auto [wet, dry] =
        wetDry(std::pair{controls.mix.value, controls.onLevel.value},
               [](std::pair<double, double> mixAndOn) { return equalPowerMix(mixAndOn.first, mixAndOn.second); });
    sample.sampleInBlock = i;
    sample.tapeSample = channels[0].tape.newestSample();
    sample.input = input;
    sample.driveGains = driveGains;
    sample.age = controls.age.value;
    sample.feedbackGain = controls.feedbackGain.value;
    sample.reverseWeight = controls.reverseWeight.value;
    sample.wet = wet * duckGain;
    sample.dry = dry;
    // What it reads must be finished first, and then this sample is the first that is pending.
    if (reachesPending(sample, numChannels)) {
        finishPending(block);
        pending[pendingCount] = sample;
    }
    if (++pendingCount == std::ssize(pending)) finishPending(block);
}

/// Only a head just behind the record head gets this close.
bool TapeDelay::reachesPending(const Pending& sample, int numChannels) const noexcept {
    if (pendingCount == 0) return false;
    for (int c = 0; c < numChannels; ++c)
        if (sample.reads[c].lastSample() >= pending[0].tapeSample) return true;
    return false;
}

void TapeDelay::finishPending(const Block& block) noexcept {
    const int numChannels = block.numChannels;
    std::array<Double2, decltype(filterClock)::intervalSamples> fromTape;
    // Each channel's read goes straight into its lane: gathered in memory first, the two halves would be loaded
    // together before either store had gone out.
    for (int n = 0; n < pendingCount; ++n) {
        const Pending& sample = pending[n];
        const double left = readTape(0, sample.reads[0], sample.reverseWeight);
        const double right = numChannels > 1 ? readTape(1, sample.reads[1], sample.reverseWeight) : 0.0;
        fromTape[n] = {left, right};
    }

    const std::span run{fromTape.data(), static_cast<std::size_t>(pendingCount)};
    // Kept for the sample-by-sample path, should a repeat run away.
    const std::array<Double2, decltype(filterClock)::intervalSamples> heard = fromTape;
    const bool staged = playback.processRun(run, pending);
    for (int n = 0; n < pendingCount; ++n) {
        const Pending& sample = pending[n];
        const Pair echo = lanesOf(staged ? fromTape[n] : playback.process(heard[n], sample.age, sample.driveGains));
        record(sample, echo, numChannels);
        for (int c = 0; c < numChannels; ++c)
            block.at(c, sample.sampleInBlock) = static_cast<float>(sample.input[c] * sample.dry + echo[c] * sample.wet);
    }
    pendingCount = 0;
}

void TapeDelay::moveTape(Channel& channel) noexcept {
    const Double2 amounts{controls.wow.value * fullWowSpeedChange, controls.flutter.value * fullFlutterSpeedChange};
    const auto [wow, flutter] = lanesOf(amounts * channel.wobble.next({0.7, 0.6}, {0.3, 0.4}));
    channel.tape.advance(controls.speed.value * (1.0 + wow + flutter));
}

void TapeDelay::planReads(int channel, PlannedReads& planned) noexcept {
    const Tape& tape = channels[channel].tape;
    planned.headCount = 0;
    heads.forEachActive(channel, [&](float gain, double offset, TapeCursor& cursor) {
        planned.heads[planned.headCount++] = {tape.locate(offset, cursor), gain};
    });

    TapeCursor& cursor = channels[channel].repeatsCursor;
    if (controls.reverseWeight.value <= negligibleAmount) {
        cursor.lastIndex.reset();
        planned.repeats.reset();
    } else {
        planned.repeats = tape.locate(1.0, cursor);
    }
}

std::int64_t TapeDelay::PlannedReads::lastSample() const noexcept {
    std::int64_t last = repeats ? repeats->lastSample() : std::numeric_limits<std::int64_t>::min();
    for (int h = 0; h < headCount; ++h) last = std::max(last, heads[h].place.lastSample());
    return last;
}

double TapeDelay::readTape(int channel, const PlannedReads& planned, double reverseWeight) const noexcept {
    const Tape& tape = channels[channel].tape;
    double fromHeads = 0.0;
    for (int h = 0; h < planned.headCount; ++h)
        fromHeads += planned.heads[h].gain * tape.read(Tape::Track::main, planned.heads[h].place, sinc);
    if (!planned.repeats) return fromHeads;
    return fromHeads + reverseWeight * tape.read(Tape::Track::reversedRepeats, *planned.repeats, sinc);
}

double TapeDelay::nextDuckGain(double level) noexcept {
    const double envelope = duckEnvelope.next(finiteOr(level, 0.0));
    if (controls.ducking.value <= negligibleAmount) return 1.0;

    const double loudness = clampToUnit((20.0 * std::log10(envelope + 1e-9) - duckThresholdDb) / duckSpanDb);
    return dbToGain(-controls.ducking.value * fullDuckDb * loudness);
}

void TapeDelay::record(const Pending& sample, const Pair& echo, int numChannels) noexcept {
    const bool pingPong = settings.stereo == DelayStereo::pingPong && numChannels == 2;
    const Pair& input = sample.input;
    const Pair fresh = pingPong ? Pair{(input[0] + input[1]) / 2.0, 0.0} : input;
    const Pair fedBack = pingPong ? Pair{echo[1], echo[0]} : echo;

    const double reverseWeight = sample.reverseWeight;
    const double gain = sample.feedbackGain;
    for (int c = 0; c < numChannels; ++c)
        channels[c].tape.recordAt(sample.tapeSample, (1.0 - reverseWeight) * gain * fedBack[c] + fresh[c],
                                  reverseWeight * gain * fedBack[c]);
}

} // namespace tarnovela::dsp
