#include "DSP/Space/TapeHeads.h"

#include <algorithm>

namespace tarnovela::dsp {
namespace {

constexpr double longestFadeSeconds = 0.04;
constexpr int shortestFadeSamples = 16;
constexpr double fadeShareOfPass = 0.25;

/// Far enough behind the record head for the widest interpolation kernel.
constexpr double reverseStartSamples = 56.0;

/// On the grid a head normally restarts on the beat. One that gets this far beyond its pass has missed it.
constexpr double overrunOnGrid = 1.25;

} // namespace

void TapeHeads::Head::startFade(Fading direction, int lengthSamples) noexcept {
    fading = direction;
    fadeLength = lengthSamples;
    fadeCounter = 0;
    startGain = gain;
}

void TapeHeads::Head::advance(double speed) noexcept {
    if (reverse) offset += 2.0 * speed;
    if (fading == Fading::no) return;

    const double angle = static_cast<double>(++fadeCounter) / fadeLength * pi / 2.0;
    const double root = fading == Fading::in ? std::sin(angle) : std::cos(angle);
    gain = static_cast<float>(root * root) * (fading == Fading::in ? 1.0f : startGain);
    if (fadeCounter >= fadeLength) {
        active = fading == Fading::in;
        fading = Fading::no;
    }
}

bool TapeHeads::Head::ranOut() const noexcept { return std::ranges::any_of(cursors, &TapeCursor::ranOut); }

void TapeHeads::prepare(double sampleRate) noexcept { longestFadeSamples = longestFadeSeconds * sampleRate; }

void TapeHeads::reset(DelayMode newMode, double speed, const TapeCursor& start) noexcept {
    currentMode = newMode;
    heads = {newHead(speed, start)};
    currentHead = 0;
    heads[currentHead].gain = 1.0f;
}

void TapeHeads::changeMode(DelayMode newMode, double speed, const TapeCursor& start) noexcept {
    currentMode = newMode;
    startHead(std::max(1, static_cast<int>(longestFadeSamples)), speed, start);
}

void TapeHeads::updateHeads(Grid grid, double speed, const TapeCursor& start) noexcept {
    for (Head& head : heads)
        if (head.active) head.advance(speed);
    if (currentMode == DelayMode::normal) return;

    // Head and tape move apart, so the offset grows by two lengths for each that is played. On the grid at a long
    // delay, the tape can end before that: what lies beyond has been recorded over.
    const double endOffset = 2.0 * passLength() * (grid == Grid::none ? 1.0 : overrunOnGrid);
    const Head& current = heads[currentHead];
    if (grid != Grid::onBeat && current.offset < endOffset && !current.ranOut()) return;

    const double fadeSamples = std::min(fadeShareOfPass * passLength() * (1.0 / speed), longestFadeSamples);
    startHead(std::max(shortestFadeSamples, static_cast<int>(fadeSamples)), speed, start);
}

TapeHeads::Head TapeHeads::newHead(double speed, const TapeCursor& start) const noexcept {
    const bool reverse = currentMode != DelayMode::normal;
    return {.active = true,
            .reverse = reverse,
            .offset = reverse ? reverseStartSamples * speed : 1.0,
            .cursors = {start, start}};
}

void TapeHeads::startHead(int fadeSamples, double speed, const TapeCursor& start) noexcept {
    heads[currentHead].startFade(Head::Fading::out, fadeSamples);
    currentHead = spareHead();
    heads[currentHead] = newHead(speed, start);
    heads[currentHead].startFade(Head::Fading::in, fadeSamples);
}

/// A resting head, or else the one that will be missed least.
std::size_t TapeHeads::spareHead() const noexcept {
    std::size_t quietest = currentHead == 0 ? 1 : 0;
    for (std::size_t i = 0; i < heads.size(); ++i) {
        if (!heads[i].active) return i;
        if (i != currentHead && heads[i].gain < heads[quietest].gain) quietest = i;
    }
    return quietest;
}

} // namespace tarnovela::dsp
