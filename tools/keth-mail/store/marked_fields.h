// The station's own small record files (outbox replies, refused arrivals): a mark line,
// "Name: value" lines up to a blank line, then the message, kept byte for byte.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace keth::mail {

// Reads such a record: hands each field line to `field` as its name and value (the value
// is "" when the line has no ": ") and returns the message after the blank line. Nothing
// when the text does not start with the mark line or has no blank line.
std::optional<std::string> ReadMarkedFields(
    const std::string& text, std::string_view mark,
    const std::function<void(const std::string& name, const std::string& value)>& field);

}  // namespace keth::mail
