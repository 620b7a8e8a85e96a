#pragma once

#include "DSP/Published.h"

#include <functional>
#include <thread>

namespace tarnovela::test {

/// Does `work` over and over on a thread of its own.
struct Repeater {
    explicit Repeater(const std::function<void()>& work)
        : thread{[this, work](const std::stop_token& stop) {
              for (; !stop.stop_requested(); rounds.store(rounds.load() + 1)) work();
          }} {}

    /// Relaxed, or counting would order the threads and hide their races.
    dsp::Published<int> rounds{0};
    std::jthread thread;
};

} // namespace tarnovela::test
