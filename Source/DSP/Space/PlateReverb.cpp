#include "DSP/Space/PlateReverb.h"

#include "DSP/Decay.h"

namespace tarnovela::dsp {
namespace {

constexpr std::array<std::array<double, 4>, maxChannels> diffuserMs{
    {{4.71, 3.59, 12.73, 9.31}, {4.37, 3.83, 11.89, 9.97}}};
constexpr float diffusion = 0.62f;

struct LineSetup {
    double baseMs, lfoHz;
};

constexpr std::array<LineSetup, PlateReverb::numLines> lineSetups{
    {{31.3, 0.11}, {37.9, 0.17}, {41.7, 0.23}, {47.3, 0.29}, {53.9, 0.37}, {59.1, 0.43}, {66.7, 0.53}, {73.3, 0.71}}};

constexpr double controlGlideSeconds = 0.05;
constexpr double shortestDecaySeconds = 0.1;
constexpr double fullyDampedDecayShare = 0.06;
constexpr double fullModulationSeconds = 16.0 / 48000.0;
constexpr double modulationRoomSeconds = 0.002;
constexpr double highPassHz = 100.0, shelfHz = 2500.0, shelfSpanDb = 12.0, filterQ = 0.70710678;

constexpr double delayScaleFor(double size) noexcept { return 0.35 + 1.15 * size; }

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

float PlateReverb::AllPass::process(float x) noexcept {
    const float delayed = ring.read(delaySamples);
    const float stored = delayed * diffusion + x;
    ring.push(stored);
    return delayed - diffusion * stored;
}

/// The two times hold at 0 Hz and at Nyquist.
void PlateReverb::Line::setDecay(double lowSeconds, double highSeconds, double sampleRate) noexcept {
    const double lowGain = loopGainFor(delaySamples / sampleRate, lowSeconds);
    const double highGain = loopGainFor(delaySamples / sampleRate, highSeconds);
    const double exactPole = (lowGain - highGain) / (lowGain + highGain);
    pole = static_cast<float>(exactPole);
    gain = static_cast<float>((1.0 - exactPole) * lowGain);
}

float PlateReverb::Line::read(float modulationSamples) noexcept {
    const float delayed = ring.readCubic(delaySamples + (parabolicSine(lfo.next()) + 1.0) * modulationSamples);
    return output = gain * delayed + pole * output;
}

void PlateReverb::prepare(double rate, int /*maxBlockSize*/) {
    sampleRate = rate;
    for (int channel = 0; channel < maxChannels; ++channel) {
        for (std::size_t i = 0; i < diffusers[channel].size(); ++i) {
            AllPass& allPass = diffusers[channel][i];
            allPass.delaySamples = std::max(1, roundToInt(diffuserMs[channel][i] * rate / 1000.0));
            allPass.ring.prepare(allPass.delaySamples);
        }
    }
    for (int k = 0; k < numLines; ++k) {
        const double longestSamples = delayScaleFor(1.0) * lineSetups[k].baseMs * rate / 1000.0;
        lines[k].ring.prepare(ceilToInt(longestSamples + modulationRoomSeconds * rate) + 12);
        lines[k].lfo = {static_cast<double>(k) / numLines, lineSetups[k].lfoHz / rate};
    }
    setUp(highPass, Svf::Type::highPass, highPassHz, rate);
    setUp(toneShelf, Svf::Type::highShelf, shelfHz, rate);
    for (Glide* glide : controls.all()) *glide = {onePoleCoefficient(controlGlideSeconds, rate)};
    reset();
}

void PlateReverb::reset() noexcept {
    for (auto& diffuser : diffusers)
        for (AllPass& allPass : diffuser) allPass.ring.clear();
    for (Line& line : lines) {
        line.ring.clear();
        line.output = 0.0f;
    }
    highPass.reset();
    toneShelf.reset();
    controls.aimAt(parameters);
    for (Glide* glide : controls.all()) glide->snap();
    clock.reset();
}

void PlateReverb::updateParameters() noexcept {
    const double scale = delayScaleFor(clampToUnit(controls.size.value));
    const double lowSeconds = std::max(controls.decaySeconds.value, shortestDecaySeconds);
    const double highSeconds = lowSeconds * std::pow(fullyDampedDecayShare, clampToUnit(controls.damping.value));
    for (int k = 0; k < numLines; ++k) {
        lines[k].delaySamples = static_cast<float>(scale * lineSetups[k].baseMs * sampleRate / 1000.0);
        lines[k].setDecay(lowSeconds, highSeconds, sampleRate);
    }
    modulationSamples = static_cast<float>(clampToUnit(controls.chaos.value) * fullModulationSeconds * sampleRate);

    toneShelf.amplitude = dbToGain((controls.tone.value - 0.5) * shelfSpanDb / 2.0);
    toneShelf.updateCoefficients();
}

void PlateReverb::process(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                          int numSamples) noexcept {
    controls.aimAt(parameters);
    for (int i = 0; i < numSamples; ++i) {
        for (Glide* glide : controls.all()) glide->next();
        if (clock.tick()) updateParameters();

        const auto wet = runNetwork(diffuse(inLeft[i], 0), diffuse(inRight[i], 1));
        const double left = toneShelf.tick(highPass.tick(wet[0], 0), 0);
        const double right = toneShelf.tick(highPass.tick(wet[1], 1), 1);
        const double mid = (left + right) / 2.0;
        const double side = (left - right) / 2.0 * controls.width.value;
        outLeft[i] = static_cast<float>(mid + side);
        outRight[i] = static_cast<float>(mid - side);
    }
}

float PlateReverb::diffuse(float x, int channel) noexcept {
    for (AllPass& allPass : diffusers[channel]) x = allPass.process(x);
    return x;
}

std::array<float, maxChannels> PlateReverb::runNetwork(float left, float right) noexcept {
    std::array<float, numLines> o{};
    for (int k = 0; k < numLines; ++k) o[k] = lines[k].read(modulationSamples);
    const std::array wet{(o[0] - o[2] + o[4] - o[6]) * 0.5f, (o[1] - o[3] + o[5] - o[7]) * 0.5f};

    hadamard8(o);
    for (int k = 0; k < numLines; ++k) {
        const float input = k < numLines / 2 ? left : right;
        lines[k].ring.push(o[k] + (k % 2 == 0 ? 0.5f : -0.5f) * input);
    }
    return wet;
}

void PlateReverb::hadamard8(std::array<float, numLines>& values) noexcept {
    for (int half = 1; half < numLines; half *= 2) {
        for (int block = 0; block < numLines; block += 2 * half) {
            for (int i = block; i < block + half; ++i) {
                const float sum = values[i] + values[i + half];
                values[i + half] = values[i] - values[i + half];
                values[i] = sum;
            }
        }
    }
    constexpr float inverseRootOfEight = 0.35355338f;
    for (float& value : values) value *= inverseRootOfEight;
}

} // namespace tarnovela::dsp
