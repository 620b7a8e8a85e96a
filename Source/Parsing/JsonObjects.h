#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>

namespace tarnovela {

using JsonMembers = std::initializer_list<juce::NamedValueSet::NamedValue>;

/// The framework's own `isObject` is also true of an array.
inline bool isJsonObject(const juce::var& value) { return value.getDynamicObject() != nullptr; }

/// New members go after those that the object has.
inline void addMembers(juce::var& object, JsonMembers members) {
    for (const auto& member : members) object.getDynamicObject()->setProperty(member.name, member.value);
}

inline juce::var makeObject(JsonMembers members = {}) {
    juce::var object{new juce::DynamicObject};
    addMembers(object, members);
    return object;
}

} // namespace tarnovela
