/*
 * Helpers for checking what the user typed: one throws a reason as an exception, the other reads a
 * text as a finite number or gives nothing.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <charconv>
#include <optional>
#include <stdexcept>

namespace tarnovela::host {

[[noreturn]] inline void fail(const juce::String& reason) { throw std::runtime_error{reason.toStdString()}; }

/// Unlike the framework's conversions, this does not read "loud" as 0.
inline std::optional<double> parseNumber(const juce::String& text) {
    // `std::from_chars` does not accept a leading plus sign.
    const std::string digits = text.trimCharactersAtStart("+").toStdString();
    const char* end = digits.data() + digits.size();
    double number = 0.0;
    const auto [stop, error] = std::from_chars(digits.data(), end, number);
    // Refuses an empty text, trailing characters as in "12x", and "inf" and "nan", which
    // `std::from_chars` would accept.
    return error == std::errc{} && stop == end && std::isfinite(number) ? std::optional{number} : std::nullopt;
}

} // namespace tarnovela::host
