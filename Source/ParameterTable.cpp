/*
 * Turns rows of a parameter table into JUCE parameters and appends them to a layout. addParameters
 * walks the rows in order and picks a builder by kind; number and percent rows meet again in
 * addRangedParameter. The layout takes ownership of each parameter, and a row's id becomes the key
 * by which ParamRefs later finds the live value.
 */
#include "ParameterTable.h"

namespace tarnovela {
namespace {

/// Hosts that order parameters by version keep ours where they are for as long as this stays.
constexpr int versionHint = 1;

juce::NormalisableRange<float> makeCentredRange(float minimum, float maximum, float centre) {
    juce::NormalisableRange<float> range{minimum, maximum};
    // The centre must lie strictly between the ends, since the skew comes from the logarithm of
    // its relative place. For 10 to 500 with a centre of 70.711 that place is 0.124 and the skew
    // about 0.33.
    range.setSkewForCentre(centre);
    return range;
}

juce::StringArray makeStringArray(const ChoiceList& choices) {
    juce::StringArray texts;
    // Skips the unused places, so that the host sees just the choices that the row names.
    for (const char* text : choices)
        if (text != nullptr) texts.add(text);
    return texts;
}

void addRangedParameter(ParameterLayout& layout, const ParameterRow& row, const juce::NormalisableRange<float>& range,
                        const char* label) {
    layout.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{row.id, versionHint}, row.name, range,
                                                           row.initial,
                                                           juce::AudioParameterFloatAttributes{}.withLabel(label)));
}

void addFloatParameter(ParameterLayout& layout, const ParameterRow& row) {
    // The names bind by position and follow the order of the members in ParameterRange. A centre
    // of 0 means linear, so -12 to 12 has 0 at mid-travel without a skew.
    const auto [minimum, maximum, centre] = row.range;
    const auto range =
        centre > 0.0f ? makeCentredRange(minimum, maximum, centre) : juce::NormalisableRange<float>{minimum, maximum};
    addRangedParameter(layout, row, range, row.label);
}

void addPercentParameter(ParameterLayout& layout, const ParameterRow& row) {
    addRangedParameter(layout, row, {0.0f, 100.0f}, "%");
}

void addBoolParameter(ParameterLayout& layout, const ParameterRow& row) {
    layout.add(std::make_unique<juce::AudioParameterBool>(juce::ParameterID{row.id, versionHint}, row.name,
                                                          row.initial > 0.5f));
}

void addChoiceParameter(ParameterLayout& layout, const ParameterRow& row) {
    // The row holds the initial index as a float; small whole numbers survive the trip exactly.
    layout.add(std::make_unique<juce::AudioParameterChoice>(
        juce::ParameterID{row.id, versionHint}, row.name, makeStringArray(row.choices), static_cast<int>(row.initial)));
}

} // namespace

void addParameters(ParameterLayout& layout, std::span<const ParameterRow> rows) {
    for (const ParameterRow& row : rows) {
        switch (row.kind) {
        case ParameterRow::Kind::number: addFloatParameter(layout, row); break;
        case ParameterRow::Kind::percent: addPercentParameter(layout, row); break;
        case ParameterRow::Kind::toggle: addBoolParameter(layout, row); break;
        case ParameterRow::Kind::choice: addChoiceParameter(layout, row); break;
        }
    }
}

} // namespace tarnovela
