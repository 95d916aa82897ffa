// Splitting Hub lines into a command and arguments, with double-quoted values, and
// writing arguments back quoted where they need it.
#include "hub_line.h"

namespace keth::hub {

namespace {

// The carriage return counts as blank, so a line ending in CR LF leaves no stray character in its
// last argument.
bool Blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

bool HubLine::Has(std::string_view name) const {
  for (const auto& [n, v] : args) {
    if (n == name) return true;
  }
  return false;
}

// Gives an empty string for a bare flag, which differs from nothing for a missing name.
std::optional<std::string> HubLine::Value(std::string_view name) const {
  for (const auto& [n, v] : args) {
    if (n == name) return v;
  }
  return std::nullopt;
}

// Walks the text once with the index `at`. In moves="a b" x=c=d the quoted value keeps its blank,
// and the unquoted one runs to the next blank, giving c=d.
std::optional<HubLine> ParseHubLine(std::string_view text, std::string& error) {
  HubLine line;
  std::size_t at = 0;
  auto skipBlanks = [&] {
    while (at < text.size() && Blank(text[at])) ++at;
  };
  skipBlanks();
  while (at < text.size() && !Blank(text[at])) line.command += text[at++];
  for (skipBlanks(); at < text.size(); skipBlanks()) {
    std::string name;
    while (at < text.size() && !Blank(text[at]) && text[at] != '=') name += text[at++];
    // Reached when an argument starts with "=", as in "=5".
    if (name.empty()) {
      error = "an argument without a name";
      return std::nullopt;
    }
    std::string value;
    if (at < text.size() && text[at] == '=') {
      ++at;
      if (at < text.size() && text[at] == '"') {
        // There is no escape character: the next quote always ends the value.
        const std::size_t close = text.find('"', at + 1);
        if (close == std::string_view::npos) {
          error = "the value of " + name + " has no closing quote";
          return std::nullopt;
        }
        value = std::string(text.substr(at + 1, close - at - 1));
        at = close + 1;
      } else {
        while (at < text.size() && !Blank(text[at])) value += text[at++];
      }
    }
    line.args.emplace_back(std::move(name), std::move(value));
  }
  return line;
}

// An inner double quote becomes a single one, because ParseHubLine would end the value there. An
// empty value is written as name="".
std::string HubArg(std::string_view name, std::string_view value) {
  bool quote = value.empty();
  for (char c : value) quote = quote || Blank(c) || c == '=' || c == '"';
  std::string text(name);
  text += '=';
  if (!quote) return text + std::string(value);
  text += '"';
  for (char c : value) text += c == '"' ? '\'' : c;
  return text + '"';
}

}  // namespace keth::hub
