#include "Parsing/GuardedParsing.h"

#include <algorithm>
#include <bit>
#include <optional>

namespace tarnovela {
namespace {

constexpr auto notFound = std::string_view::npos;

int leadingOnes(char byte) { return std::countl_one(static_cast<unsigned char>(byte)); }

/// The framework's own check does not look at the bytes that a lead byte announces.
bool hasWholeSequences(std::string_view text) {
    constexpr std::size_t longestSequence = 4;
    for (std::size_t i = 0; i < text.size();) {
        const auto length = static_cast<std::size_t>(leadingOnes(text[i]));
        if (length == 1 || length > longestSequence) return false;
        const std::size_t end = i + std::max<std::size_t>(length, 1);
        if (end > text.size()) return false;
        for (++i; i < end; ++i)
            if (leadingOnes(text[i]) != 1) return false;
    }
    return true;
}

/// The framework steps over as many bytes as a lead byte announces, also past a quote or the end of the text.
bool isUtf8(std::string_view text) {
    return hasWholeSequences(text) && juce::CharPointer_UTF8::isValidString(text.data(), static_cast<int>(text.size()));
}

bool isShallowJson(std::string_view text) {
    int depth = 0;
    char openQuote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (openQuote != 0) {
            if (c == '\\') ++i;
            if (c == openQuote) openQuote = 0;
        } else if (c == '"' || c == '\'') {
            openQuote = c;
        } else if (c == '[' || c == '{') {
            if (++depth > maxNestingDepth) return false;
        } else if (c == ']' || c == '}') {
            depth = std::max(depth - 1, 0);
        }
    }
    return true;
}

/// The framework reads an entity up to the next semicolon, whatever quotes or brackets lie before that.
bool hasOnlyPlainEntities(std::string_view text) {
    constexpr std::string_view nameCharacters = "#0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (auto start = text.find('&'); start != notFound; start = text.find('&', start + 1)) {
        const auto end = text.find_first_not_of(nameCharacters, start + 1);
        if (end == notFound || text[end] != ';') return false;
    }
    return true;
}

struct Markup {
    std::size_t length;
    int depthChange;
};

/// Markup that `text` begins with when it begins with `opening`, up to the first `ending` after that.
std::optional<Markup> delimitedMarkup(std::string_view text, std::string_view opening, std::string_view ending,
                                      int change) {
    const auto end = text.find(ending, opening.size());
    return end == notFound ? std::nullopt : std::optional{Markup{end + ending.size(), change}};
}

std::optional<Markup> readOpeningTag(std::string_view text) {
    char openQuote = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (openQuote != 0) {
            if (c == openQuote) openQuote = 0;
        } else if (c == '"' || c == '\'') {
            openQuote = c;
        } else if (c == '>') {
            return Markup{i + 1, text[i - 1] == '/' ? 0 : 1};
        } else if (c == '<') {
            break;
        }
    }
    return std::nullopt;
}

/// `text` begins with "<".
std::optional<Markup> readMarkup(std::string_view text) {
    struct Delimiters {
        std::string_view opening, ending;
        int depthChange;
    };
    constexpr Delimiters delimiters[] = {{"<!--", "-->", 0}, {"<![CDATA[", "]]>", 0}, {"<?", "?>", 0}, {"</", ">", -1}};
    for (const auto& [opening, ending, depthChange] : delimiters)
        if (text.starts_with(opening)) return delimitedMarkup(text, opening, ending, depthChange);
    // What is left of "<!" is a document type declaration, which is where entities are declared.
    if (text.starts_with("<!")) return std::nullopt;
    return readOpeningTag(text);
}

bool isShallowXml(std::string_view text) {
    int depth = 0;
    for (auto start = text.find('<'); start != notFound;) {
        const auto markup = readMarkup(text.substr(start));
        if (!markup) return false;
        depth += markup->depthChange;
        if (depth < 0 || depth > maxNestingDepth) return false;
        start = text.find('<', start + markup->length);
    }
    return true;
}

} // namespace

juce::var parseGuardedJson(const juce::String& text) {
    const std::string_view utf8{text.toRawUTF8()};
    return isUtf8(utf8) && isShallowJson(utf8) ? juce::JSON::parse(text) : juce::var{};
}

std::unique_ptr<juce::XmlElement> parseGuardedXml(std::string_view utf8) {
    utf8 = utf8.substr(0, utf8.find('\0'));
    if (!isUtf8(utf8) || !hasOnlyPlainEntities(utf8) || !isShallowXml(utf8)) return nullptr;
    return juce::parseXML(juce::String::fromUTF8(utf8.data(), static_cast<int>(utf8.size())));
}

} // namespace tarnovela
