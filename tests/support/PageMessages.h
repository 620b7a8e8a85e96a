#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace tarnovela::test {

/// On one line, with ' for ", so that what a test expects can be written plainly. It shows order and types too.
inline std::string jsonOf(const juce::var& value) {
    return juce::JSON::toString(value, true).replaceCharacter('"', '\'').toStdString();
}

/// In their order, with blanks between.
inline std::string keysOf(const juce::var& object) {
    juce::StringArray keys;
    if (const auto* members = object.getDynamicObject())
        for (const auto& member : members->getProperties()) keys.add(member.name.toString());
    return keys.joinIntoString(" ").toStdString();
}

} // namespace tarnovela::test
