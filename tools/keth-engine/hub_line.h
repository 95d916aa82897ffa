// One line of the Hub protocol: a command word, then arguments "name=value" or bare flags;
// a value with blanks, "=" or nothing in it is written in double quotes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace keth::hub {

struct HubLine {
  std::string command;
  std::vector<std::pair<std::string, std::string>> args;  // a flag has an empty value

  bool Has(std::string_view name) const;
  // The value of the first argument of that name; nothing when it is not there.
  std::optional<std::string> Value(std::string_view name) const;
};

// Reads a line; nothing (with `error` saying why) when a quote is not closed or an
// argument has no name. Blank lines give an empty command.
std::optional<HubLine> ParseHubLine(std::string_view text, std::string& error);

// "name=value", the value quoted when it needs to be.
std::string HubArg(std::string_view name, std::string_view value);

}  // namespace keth::hub
