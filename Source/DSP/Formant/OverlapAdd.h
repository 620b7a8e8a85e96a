#pragma once

#include "DSP/Math.h"
#include "DSP/RealFft.h"
#include "DSP/SampleRing.h"

#include <span>
#include <utility>

namespace tarnovela::dsp {

/// Cuts a signal into windowed frames, four to a frame's length, and joins them again one frame later. Frames that
/// are left alone give back the input.
class OverlapAdd {
public:
    struct Delayed {
        float dry, wet;
    };

    void prepare(int frameSize);
    void reset() noexcept;

    int hop() const noexcept { return size / 4; }

    /// Takes a channel's next sample, and gives the input and the output of one frame ago.
    Delayed exchange(int channel, float x) noexcept {
        Channel& state = channels[channel];
        return {std::exchange(state.inputRing[sampleCounter], x), std::exchange(state.outputRing[sampleCounter], 0.0f)};
    }

    /// Call once all channels have had their sample. True when a frame is due.
    bool advance() noexcept { return ++sampleCounter % hop() == 0; }

    /// Delays `count` samples of each channel by a frame and cuts no frames: what the frames would add while they are
    /// all left alone is put back by `restorePendingOutput`.
    void delayOnly(std::span<float* const> samples, int count) noexcept;

    /// Adds again the part still to come of the last frames that `delayOnly` skipped.
    void restorePendingOutput() noexcept;

    /// Returns the energy of the new frames before windowing.
    double cutFrames(int numChannels) noexcept;

    /// Turns the frames into spectra. `power` receives the mean of the channels.
    void toSpectra(std::span<float> power) noexcept;

    /// Turns the spectra back into frames. False when a sample came out that is not finite.
    bool fromSpectra(std::span<const float> gain) noexcept;

    void addFrames() noexcept;
    void dropPendingOutput() noexcept;

private:
    struct Channel {
        SampleRing inputRing, outputRing;
        std::vector<float> frame; ///< The frame, or its spectrum.
    };

    std::span<Channel> framedChannels() noexcept { return std::span{channels}.first(framedCount); }

    int size = 0;
    RealFft fft;
    std::vector<float> analysisWindow, synthesisWindow;
    std::array<Channel, maxChannels> channels;
    int framedCount = 0;
    std::int64_t sampleCounter = 0;
};

} // namespace tarnovela::dsp
