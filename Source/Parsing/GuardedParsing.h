#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string_view>

/// For text that comes from outside: projects, preset files, the network. The framework's parsers recurse without a
/// limit, so a few kilobytes of opening brackets would overflow the host's stack.
namespace tarnovela {

/// Several times the depth of anything that the plug-in, its page or the release server writes.
inline constexpr int maxNestingDepth = 32;

/// Like `juce::JSON::parse`: a void value for text that is malformed or nested too deeply.
juce::var parseGuardedJson(const juce::String& text);

/// Null for text that is not UTF-8, is malformed, is nested too deeply, or declares entities of its own (which can
/// expand without end).
std::unique_ptr<juce::XmlElement> parseGuardedXml(std::string_view utf8);

} // namespace tarnovela
