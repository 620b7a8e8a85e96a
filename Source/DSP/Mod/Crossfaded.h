#pragma once

#include "DSP/Math.h"

namespace tarnovela::dsp {

/// Runs from 0 to 1 in a straight line and rests there.
struct Fade {
    void start(double lengthSamples) noexcept {
        position = 0.0;
        increment = 1.0 / std::max(lengthSamples, 1.0);
    }

    void finish() noexcept { position = 1.0; }
    void advance() noexcept { position = std::min(position + increment, 1.0); }
    bool isRunning() const noexcept { return position < 1.0; }

    /// Calls `evaluate` for `to`, and for `from` only while that is still heard. What it returns may be a vector.
    template <typename T, typename Evaluate> auto blend(T from, T to, Evaluate&& evaluate) const noexcept {
        const auto arriving = evaluate(to);
        if (!isRunning()) return arriving;
        const auto leaving = evaluate(from);
        return leaving + (arriving - leaving) * position;
    }

    double position = 1.0;
    double increment = 0.0;
};

/// A choice that cannot glide, so that a change fades from the old result to the new one.
template <typename Choice> struct Crossfaded {
    void snapTo(Choice choice) noexcept {
        current = previous = choice;
        fade.finish();
    }

    /// True when a fade begins. A change has to wait for a running fade, so keep asking.
    bool request(Choice choice, double lengthSamples) noexcept {
        if (choice == current || fade.isRunning()) return false;
        previous = current;
        current = choice;
        fade.start(lengthSamples);
        return true;
    }

    bool isHeard(Choice choice) const noexcept { return choice == current || (fade.isRunning() && choice == previous); }

    template <typename Evaluate> auto blend(Evaluate&& evaluate) const noexcept {
        return fade.blend(previous, current, evaluate);
    }

    Choice current{}, previous{};
    Fade fade;
};

} // namespace tarnovela::dsp
