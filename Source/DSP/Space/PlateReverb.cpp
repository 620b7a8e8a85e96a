/*
 * Smears each input channel through four all-passes in series, then feeds it into eight modulated
 * delay lines whose filtered outputs are mixed back into all of them. The diffusers take a whole
 * block at once, but the network goes in runs short enough that its feedback has already been
 * stored when it is read. Between runs the gliding controls are turned into new delays, absorption
 * filters and tone, and only if one of them has moved. The output filters and the stereo width
 * come last, on the network's output alone.
 */
#include "DSP/Space/PlateReverb.h"

#include "DSP/Decay.h"

#include <utility>

namespace tarnovela::dsp {
namespace {

constexpr std::array<std::array<double, 4>, maxChannels> diffuserMs{
    {{4.71, 3.59, 12.73, 9.31}, {4.37, 3.83, 11.89, 9.97}}};
constexpr float diffusion = 0.62f;

struct LineSetup {
    double baseMs, lfoHz;
};

// The base times must rise from line to line: `prepare` takes the first for the shortest delay and
// the last of each bank for its longest.
constexpr std::array<LineSetup, PlateReverb::numLines> lineSetups{
    {{31.3, 0.11}, {37.9, 0.17}, {41.7, 0.23}, {47.3, 0.29}, {53.9, 0.37}, {59.1, 0.43}, {66.7, 0.53}, {73.3, 0.71}}};

constexpr double controlGlideSeconds = 0.05;
constexpr double shortestDecaySeconds = 0.1;
constexpr double fullyDampedDecayShare = 0.06;
constexpr double fullModulationSeconds = 16.0 / 48000.0;
// With an oscillator between -1 and 1, the offset in `Bank::read` reaches twice
// `fullModulationSeconds`, about 0.67 ms, which fits in this room.
constexpr double modulationRoomSeconds = 0.002;
constexpr double highPassHz = 100.0, shelfHz = 2500.0, shelfSpanDb = 12.0, filterQ = 0.70710678;

constexpr double delayScaleFor(double size) noexcept { return 0.35 + 1.15 * size; }

double delaySamplesOf(int line, double size, double sampleRate) noexcept {
    return delayScaleFor(size) * lineSetups[line].baseMs * sampleRate / 1000.0;
}

void setUp(Svf& filter, Svf::Type type, double frequencyHz, double sampleRate) noexcept {
    filter.type = type;
    filter.sampleRate = sampleRate;
    filter.setFrequencyQ(frequencyHz, filterQ);
}

} // namespace

void PlateReverb::Controls::aimAt(const Parameters& parameters) noexcept {
    size.target = parameters.size;
    decaySeconds.target = parameters.decaySeconds;
    damping.target = parameters.damping;
    tone.target = parameters.tone;
    chaos.target = parameters.chaos;
    width.target = parameters.width;
}

// The ring must not be empty, or the loop would never end; `prepare` gives it at least one sample.
// Each pass stops at the ring's end, so the inner loop needs no wrapping.
void PlateReverb::AllPass::process(std::span<float> samples) noexcept {
    while (!samples.empty()) {
        const std::size_t count = std::min(samples.size(), ring.size() - index);
        float* const slots = ring.data() + index;
        for (std::size_t i = 0; i < count; ++i) {
            const float delayed = slots[i];
            const float stored = delayed * diffusion + samples[i];
            slots[i] = stored;
            samples[i] = delayed - diffusion * stored;
        }
        index = index + count < ring.size() ? index + count : 0;
        samples = samples.subspan(count);
    }
}

/// The two times hold at 0 Hz and at Nyquist.
void PlateReverb::Bank::tune(const PerLane<double>& delaySamples, double lowSeconds, double highSeconds,
                             double sampleRate) noexcept {
    PerLane<double> lowGains{}, exactPoles{};
    for (int k = 0; k < floatLanes; ++k) {
        const double highGain = loopGainFor(delaySamples[k] / sampleRate, highSeconds);
        lowGains[k] = loopGainFor(delaySamples[k] / sampleRate, lowSeconds);
        // The filter is y = gain * x + pole * y. For gains of 0.9 at 0 Hz and 0.6 at Nyquist the
        // pole is 0.3 / 1.5 = 0.2 and the input gain 0.8 * 0.9 = 0.72; then 0.72 / 0.8 = 0.9 and
        // 0.72 / 1.2 = 0.6, as asked.
        exactPoles[k] = (lowGains[k] - highGain) / (lowGains[k] + highGain);
    }
    delays = DelayLanes::Delays::split(delaySamples);
    poles = eachLane([&](int k) { return exactPoles[k]; });
    gains = eachLane([&](int k) { return (1.0 - exactPoles[k]) * lowGains[k]; });
}

void PlateReverb::Bank::read(float modulationSamples, LaneRun run) noexcept {
    LfoLanes running = lfos;
    // Adding 1 keeps the offset from going below zero, so modulation only lengthens a delay and
    // `longestRun` still holds.
    for (Float4& offset : run) offset = (running.next() + 1.0f) * modulationSamples;
    lfos = running;
    ring.readModulated(delays, run);
}

void PlateReverb::prepare(double rate, int /*maxBlockSize*/) {
    sampleRate = rate;
    // Taken from the shortest line at the smallest size, so the limit holds wherever the size
    // glides: 0.35 * 31.3 ms is about 525 samples at 48 kHz.
    longestRun = DelayLanes::longestRunFor(delaySamplesOf(0, 0.0, rate));
    for (int channel = 0; channel < maxChannels; ++channel)
        for (std::size_t i = 0; i < diffusers[channel].size(); ++i)
            diffusers[channel][i].ring.resize(std::max(1, roundToInt(diffuserMs[channel][i] * rate / 1000.0)));

    for (int line = 0; Bank& bank : banks) {
        PerLane<Phasor> phasors;
        for (Phasor& phasor : phasors) {
            phasor = {static_cast<double>(line) / numLines, lineSetups[line].lfoHz / rate};
            ++line;
        }
        bank.lfos.start(phasors);
        // `line` has already moved past this bank, so `line - 1` is its last and longest line,
        // here at full size.
        bank.ring.prepare(ceilToInt(delaySamplesOf(line - 1, 1.0, rate) + modulationRoomSeconds * rate) + 12);
    }
    setUp(highPass, Svf::Type::highPass, highPassHz, rate);
    setUp(toneShelf, Svf::Type::highShelf, shelfHz, rate);
    controls.width = {onePoleCoefficient(controlGlideSeconds, rate)};
    for (Glide* glide : controls.tuning()) *glide = controls.width;
    reset();
}

void PlateReverb::reset() noexcept {
    for (auto& diffuser : diffusers) {
        for (AllPass& allPass : diffuser) {
            std::ranges::fill(allPass.ring, 0.0f);
            allPass.index = 0;
        }
    }
    for (Bank& bank : banks) {
        bank.ring.clear();
        bank.outputs = 0.0f;
    }
    highPass.reset();
    toneShelf.reset();
    // The glides jump to their targets, so nothing slides in from settings made before the reset.
    // The oscillators keep their phases; only `prepare` starts them.
    controls.aimAt(parameters);
    for (Glide* glide : controls.tuning()) glide->snap();
    controls.width.snap();
    clock.reset();
    outOfTune = true;
}

void PlateReverb::process(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                          int numSamples) noexcept {
    controls.aimAt(parameters);
    // The left output is written before the right input is read, so `outLeft` must not share
    // memory with `inRight`.
    diffuse(inLeft, {outLeft, outLeft + numSamples}, 0);
    diffuse(inRight, {outRight, outRight + numSamples}, 1);
    for (int start = 0, length = 0; start < numSamples; start += length) {
        length = startRun(numSamples - start);
        runNetwork(outLeft + start, outRight + start, length);
        shapeOutput(outLeft + start, outRight + start, length);
    }
}

/// Returns the run's length.
int PlateReverb::startRun(int samplesWanted) noexcept {
    // One step comes before the update and `length - 1` after it, so the glides move one step per
    // sample whatever the run's length. The `|=` matters: it calls `advanceGlides` even when the
    // flag is already set, where `||` would skip it.
    outOfTune |= advanceGlides(controls.tuning(), 1);
    if (clock.tick()) updateParameters();

    const int length = clock.takeRun(std::min(samplesWanted, longestRun));
    outOfTune |= advanceGlides(controls.tuning(), length - 1);
    return length;
}

void PlateReverb::updateParameters() noexcept {
    // This has to come before the early return, as the oscillators run on while the controls stand
    // still.
    for (Bank& bank : banks) bank.lfos.catchUp();
    if (!std::exchange(outOfTune, false)) return;

    const double size = clampToUnit(controls.size.value);
    const double lowSeconds = std::max(controls.decaySeconds.value, shortestDecaySeconds);
    // At a damping of 0.5 the share is the root of 0.06, about 0.245, so a decay of 2 s becomes
    // 0.49 s at the top. The share never exceeds 1, so highs do not outlast lows.
    const double highSeconds = lowSeconds * std::pow(fullyDampedDecayShare, clampToUnit(controls.damping.value));
    for (int line = 0; Bank& bank : banks) {
        PerLane<double> delaySamples{};
        for (double& samples : delaySamples) samples = static_cast<float>(delaySamplesOf(line++, size, sampleRate));
        bank.tune(delaySamples, lowSeconds, highSeconds, sampleRate);
    }
    modulationSamples = static_cast<float>(clampToUnit(controls.chaos.value) * fullModulationSeconds * sampleRate);

    // A tone of 0.5 gives 0 dB and leaves the shelf flat; 0 and 1 give -3 and 3 dB for the
    // amplitude.
    toneShelf.amplitude = dbToGain((controls.tone.value - 0.5) * shelfSpanDb / 2.0);
    toneShelf.updateCoefficients();
}

void PlateReverb::diffuse(const float* input, std::span<float> output, int channel) noexcept {
    std::copy_n(input, output.size(), output.begin());
    for (AllPass& allPass : diffusers[channel]) allPass.process(output);
}

/// The left channel feeds the first bank and the right one the second. Even lines sound left and odd ones right.
void PlateReverb::runNetwork(float* left, float* right, int numSamples) noexcept {
    std::array<LaneBuffer, numBanks> runs;
    // Both banks are read for the whole run before either is pushed. From here on `runs` holds the
    // delayed samples, and each is replaced by what goes back into the lines.
    for (int b = 0; b < numBanks; ++b) banks[b].read(modulationSamples, runOf(runs[b], numSamples));

    const Float4 inputGains{0.5f, -0.5f, 0.5f, -0.5f};
    std::array absorbed{banks[0].outputs, banks[1].outputs};
    for (int i = 0; i < numSamples; ++i) {
        for (int b = 0; b < numBanks; ++b) absorbed[b] = banks[b].gains * runs[b][i] + banks[b].poles * absorbed[b];

        auto mixed = absorbed;
        hadamard8(mixed);
        runs[0][i] = mixed[0] + inputGains * left[i];
        runs[1][i] = mixed[1] + inputGains * right[i];

        const Float4 both = absorbed[0] + absorbed[1];
        const auto wet = lanesOf((both - swappedHalves(both)) * 0.5f);
        left[i] = wet[0];
        right[i] = wet[1];
    }
    for (int b = 0; b < numBanks; ++b) {
        banks[b].outputs = absorbed[b];
        banks[b].ring.push(runOf(runs[b], numSamples));
    }
}

/// Both channels go through the filters side by side, each with its own rounding.
void PlateReverb::shapeOutput(float* left, float* right, int numSamples) noexcept {
    // These work on copies, so the states must be stored back below, or the filters would lose
    // their memory at each run.
    StereoSvf high{highPass}, shelf{toneShelf};
    for (int i = 0; i < numSamples; ++i) {
        const auto [filteredLeft, filteredRight] = lanesOf(shelf.tick(high.tick(Double2{left[i], right[i]})));
        const double mid = (filteredLeft + filteredRight) / 2.0;
        // A width of 0 gives mono and 1 changes nothing. At 0.5, a left of 1 and a right of 0
        // become 0.75 and 0.25.
        const double side = (filteredLeft - filteredRight) / 2.0 * controls.width.next();
        left[i] = static_cast<float>(mid + side);
        right[i] = static_cast<float>(mid - side);
    }
    high.storeStates(highPass);
    shelf.storeStates(toneShelf);
}

// Three rounds of sums and differences: between neighbours, between halves and between the banks.
// Each doubles the energy, hence the root of eight at the end: a lone 1 in the first lane leaves
// 0.354 in all eight.
void PlateReverb::hadamard8(std::array<Float4, numBanks>& values) noexcept {
    for (Float4& four : values) {
        four = swappedNeighbours(four) + four * Float4{1.0f, -1.0f, 1.0f, -1.0f};
        four = swappedHalves(four) + four * Float4{1.0f, 1.0f, -1.0f, -1.0f};
    }
    constexpr float inverseRootOfEight = 0.35355338f;
    values = {(values[0] + values[1]) * inverseRootOfEight, (values[0] - values[1]) * inverseRootOfEight};
}

} // namespace tarnovela::dsp
