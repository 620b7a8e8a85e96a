#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace tarnovela::dsp {

/// The latest `Size` entries of an endless list. An entry keeps its number for as long as it is held.
template <typename Entry, int Size> class CountedRing {
public:
    void clear() noexcept { appended = 0; }
    void append(const Entry& entry) noexcept { slots[appended++ % Size] = entry; }

    bool empty() const noexcept { return appended == 0; }
    std::int64_t count() const noexcept { return appended; }

    /// The number of the oldest among the latest `entries`.
    std::int64_t firstOfLatest(int entries) const noexcept { return std::max<std::int64_t>(0, appended - entries); }

    const Entry& operator[](std::int64_t number) const noexcept { return slots[number % Size]; }
    const Entry& newest() const noexcept { return (*this)[appended - 1]; }

private:
    std::array<Entry, Size> slots{};
    std::int64_t appended = 0;
};

} // namespace tarnovela::dsp
