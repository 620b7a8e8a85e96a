#pragma once

#include "DSP/Math.h"
#include "DSP/Space/SpaceSettings.h"
#include "DSP/Space/Tape.h"

namespace tarnovela::dsp {

/// The playback heads. A reverse head runs away from the record head, so a new one has to take over again and again;
/// there are enough of them for the old ones to fade out meanwhile.
class TapeHeads {
public:
    /// Where a sample lies in relation to the beats on which the reverse heads restart.
    enum class Grid { none, betweenBeats, onBeat };

    void prepare(double sampleRate) noexcept;

    /// `speed` is in delay lengths per sample. `start` is a fresh cursor of the tape.
    void reset(DelayMode newMode, double speed, const TapeCursor& start) noexcept;
    void changeMode(DelayMode newMode, double speed, const TapeCursor& start) noexcept;
    void updateHeads(Grid grid, double speed, const TapeCursor& start) noexcept;

    /// Calls `visit`(gain, offset, cursor) for each active head on one channel, in the order in which their reads are
    /// summed.
    template <typename Visit> void forEachActive(int channel, Visit&& visit) noexcept {
        for (Head& head : heads)
            if (head.active) visit(head.gain, head.offset, head.cursors[channel]);
    }

    static constexpr int count = 4;

    DelayMode mode() const noexcept { return currentMode; }

    /// How much tape a reverse head plays before the next takes over, in delay lengths.
    double passLength() const noexcept { return currentMode == DelayMode::reverse ? 1.0 : 0.5; }

private:
    struct Head {
        enum class Fading { no, in, out };

        void startFade(Fading direction, int lengthSamples) noexcept;
        void advance(double speed) noexcept;
        /// Has reached the end of the tape, on either channel.
        bool ranOut() const noexcept;

        bool active = false, reverse = false;
        double offset = 1.0; ///< Behind the record head, in delay lengths.
        Fading fading = Fading::no;
        int fadeLength = 1, fadeCounter = 0;
        float gain = 0.0f, startGain = 1.0f;
        std::array<TapeCursor, maxChannels> cursors{};
    };

    Head newHead(double speed, const TapeCursor& start) const noexcept;
    void startHead(int fadeSamples, double speed, const TapeCursor& start) noexcept;
    std::size_t spareHead() const noexcept;

    std::array<Head, count> heads{};
    std::size_t currentHead = 0;
    DelayMode currentMode = DelayMode::normal;
    double longestFadeSamples = 0.0;
};

} // namespace tarnovela::dsp
