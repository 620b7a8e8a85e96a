#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace tarnovela::dsp {

/// A value that one thread writes and another only looks at. Nothing else is ordered by it.
template <typename T> class Published {
public:
    constexpr Published() noexcept = default;
    constexpr explicit Published(T initial) noexcept : value{initial} {}

    void store(T newValue) noexcept { value.store(newValue, std::memory_order_relaxed); }
    T load() const noexcept { return value.load(std::memory_order_relaxed); }

private:
    static_assert(std::atomic<T>::is_always_lock_free);
    std::atomic<T> value{};
};

/// The extreme since the last look. The audio thread offers, the editor takes; nothing between ticks is lost.
template <typename Beats> class HeldExtreme {
public:
    constexpr explicit HeldExtreme(float neutralValue) noexcept : neutral{neutralValue}, value{neutralValue} {}

    /// A NaN beats nothing.
    void offer(float candidate) noexcept {
        float held = value.load(std::memory_order_relaxed);
        while (Beats{}(candidate, held) && !value.compare_exchange_weak(held, candidate, std::memory_order_relaxed)) {
        }
    }

    float take() noexcept { return value.exchange(neutral, std::memory_order_relaxed); }
    void reset() noexcept { value.store(neutral, std::memory_order_relaxed); }

private:
    float neutral;
    std::atomic<float> value;
};

using HeldMinimum = HeldExtreme<std::less<>>;
using HeldMaximum = HeldExtreme<std::greater<>>;

/// The recent past of a signal, for a display. Positions count samples from the start and wrap by themselves. A reader
/// may meet samples that are newer than it expects, which costs one disturbed picture at worst.
template <std::size_t Size> class DisplayRing {
public:
    void write(std::uint32_t position, float sample) noexcept { slots[position % Size].store(sample); }

    /// Copies the `count` samples before `endPosition`, oldest first.
    void readBefore(std::uint32_t endPosition, float* destination, int count) const noexcept {
        std::uint32_t position = endPosition - static_cast<std::uint32_t>(count);
        for (int i = 0; i < count; ++i) destination[i] = slots[position++ % Size].load();
    }

    void clear() noexcept {
        for (auto& slot : slots) slot.store(0.0f);
    }

private:
    static_assert((Size & (Size - 1)) == 0, "positions wrap at a power of two");
    std::array<Published<float>, Size> slots{};
};

/// How many samples the rings of a display have taken. Whoever sees a position also sees the samples before it.
class WritePosition {
public:
    std::uint32_t load() const noexcept { return position.load(std::memory_order_acquire); }
    void reset() noexcept { position.store(0, std::memory_order_release); }

    void advance(int samples) noexcept {
        position.store((load() + static_cast<std::uint32_t>(samples)) & wrapMask, std::memory_order_release);
    }

private:
    static constexpr std::uint32_t wrapMask = (1u << 30) - 1;
    std::atomic<std::uint32_t> position{0};
};

} // namespace tarnovela::dsp
