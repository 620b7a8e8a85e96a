#include "DSP/Formant/OverlapAdd.h"

#include "DSP/Formant/Spectrum.h"

namespace tarnovela::dsp {

void OverlapAdd::prepare(int frameSize) {
    size = frameSize;
    fft.prepare(size);
    for (Channel& channel : channels) {
        channel.inputRing.prepare(size);
        channel.outputRing.prepare(size);
        channel.frame.assign(size + 2, 0.0f);
    }

    makeHannWindow(analysisWindow, size);
    double windowEnergy = 0.0;
    for (const float weight : analysisWindow) windowEnergy += static_cast<double>(weight) * weight;
    synthesisWindow = analysisWindow;
    for (float& weight : synthesisWindow)
        weight = static_cast<float>(static_cast<double>(weight) * hop() / windowEnergy);
}

void OverlapAdd::reset() noexcept {
    for (Channel& channel : channels) channel.inputRing.clear();
    dropPendingOutput();
    sampleCounter = 0;
}

double OverlapAdd::cutFrames(int numChannels) noexcept {
    framedCount = numChannels;
    double energy = 0.0;
    for (Channel& channel : framedChannels()) {
        for (int i = 0; i < size; ++i) {
            const float x = channel.inputRing[sampleCounter - size + i];
            channel.frame[i] = x * analysisWindow[i];
            energy += static_cast<double>(x) * x;
        }
    }
    return energy;
}

void OverlapAdd::toSpectra(std::span<float> power) noexcept {
    std::fill(power.begin(), power.end(), 0.0f);
    for (Channel& channel : framedChannels()) {
        fft.forward(channel.frame.data());
        for (std::size_t k = 0; k < power.size(); ++k) {
            const float re = channel.frame[2 * k], im = channel.frame[2 * k + 1];
            power[k] += (re * re + im * im) / static_cast<float>(framedCount);
        }
    }
}

bool OverlapAdd::fromSpectra(std::span<const float> gain) noexcept {
    for (Channel& channel : framedChannels()) {
        std::vector<float>& frame = channel.frame;
        for (std::size_t k = 0; k < gain.size(); ++k) {
            frame[2 * k] *= gain[k];
            frame[2 * k + 1] *= gain[k];
        }
        fft.inverse(frame.data());
        if (!std::all_of(frame.begin(), frame.begin() + size, [](float x) { return std::isfinite(x); })) return false;
    }
    return true;
}

void OverlapAdd::addFrames() noexcept {
    for (Channel& channel : framedChannels())
        for (int i = 0; i < size; ++i) channel.outputRing[sampleCounter + i] += channel.frame[i] * synthesisWindow[i];
}

void OverlapAdd::dropPendingOutput() noexcept {
    for (Channel& channel : channels) channel.outputRing.clear();
}

} // namespace tarnovela::dsp
