#pragma once

#include "DSP/Math.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <span>
#include <string_view>

/// A parameter is declared once, as a row of its module's table. The layout, the references that the audio thread reads
/// and the editor's relays all follow from the rows.
namespace tarnovela {

using ParameterState = juce::AudioProcessorValueTreeState;
using ParameterLayout = ParameterState::ParameterLayout;

struct ParameterRange {
    float minimum = 0.0f;
    float maximum = 1.0f;
    float centre = 0.0f; ///< The value at the middle of the control's travel; 0 leaves the range linear.
};

/// Unused places stay null.
using ChoiceList = std::array<const char*, 16>;

struct ParameterRow {
    enum class Kind { number, percent, toggle, choice };

    Kind kind;
    const char* id;
    const char* name;
    float initial;
    ParameterRange range{};
    const char* label = "";
    ChoiceList choices{};
};

constexpr ParameterRow floatRow(const char* id, const char* name, ParameterRange range, float initial,
                                const char* label) {
    return {ParameterRow::Kind::number, id, name, initial, range, label};
}

constexpr ParameterRow percentRow(const char* id, const char* name, float initial) {
    return {ParameterRow::Kind::percent, id, name, initial};
}

constexpr ParameterRow boolRow(const char* id, const char* name, bool initial) {
    return {ParameterRow::Kind::toggle, id, name, initial ? 1.0f : 0.0f};
}

constexpr ParameterRow choiceRow(const char* id, const char* name, const ChoiceList& choices, int initialIndex) {
    return {ParameterRow::Kind::choice, id, name, static_cast<float>(initialIndex), {}, "", choices};
}

void addParameters(ParameterLayout& layout, std::span<const ParameterRow> rows);

/// The live values of one table's parameters, each in its own unit.
template <const auto& Table> struct ParamRefs {
    /// Written as the parameter's id and looked up by the compiler, so a misspelt id does not build.
    struct Index {
        consteval Index(const char* id) { // NOLINT(google-explicit-constructor)
            while (std::string_view{Table.at(row).id} != id) ++row;
        }

        constexpr int choiceCount() const {
            const ChoiceList& choices = Table[row].choices;
            return static_cast<int>(std::ranges::find(choices, nullptr) - choices.begin());
        }

        std::size_t row = 0;
    };

    void bind(const ParameterState& state) {
        for (std::size_t row = 0; row < Table.size(); ++row) values[row] = state.getRawParameterValue(Table[row].id);
    }

    std::array<const std::atomic<float>*, Table.size()> values{};
};

template <typename Refs> float paramValue(const Refs& refs, typename Refs::Index index) noexcept {
    return refs.values[index.row]->load(std::memory_order_relaxed);
}

/// 100 % reads as 1.
template <typename Refs> float paramPercent(const Refs& refs, typename Refs::Index index) noexcept {
    return paramValue(refs, index) * 0.01f;
}

template <typename Refs> bool paramBool(const Refs& refs, typename Refs::Index index) noexcept {
    return paramValue(refs, index) > 0.5f;
}

/// The nearest index, a half going away from zero, for a reader that keeps to its own limits.
template <typename Refs> int paramIndex(const Refs& refs, typename Refs::Index index) noexcept {
    return dsp::roundToInt(paramValue(refs, index));
}

template <typename Refs> int paramChoiceMax(const Refs& refs, typename Refs::Index index, int highest) noexcept {
    return std::clamp(paramIndex(refs, index), 0, highest);
}

template <typename Refs> int paramChoice(const Refs& refs, typename Refs::Index index) noexcept {
    return paramChoiceMax(refs, index, index.choiceCount() - 1);
}

} // namespace tarnovela
