// Parsing of key scripts: one key per character, named keys and directives in angle
// brackets, line ends ignored.
#include "host/key_script.h"

#include <array>
#include <cctype>
#include <utility>

namespace keth {

namespace {

struct NamedKey {
  const char* name;
  int first;  // the key text's first character
  int scan;   // its second character (extended keys), or -1 for one-character keys
};

constexpr std::array<NamedKey, 27> kNamedKeys = {{
    {"enter", 13, -1}, {"esc", 27, -1},   {"bksp", 8, -1}, {"tab", 9, -1},  {"space", 32, -1},
    {"lt", '<', -1},   {"up", 0, 72},     {"down", 0, 80}, {"left", 0, 75}, {"right", 0, 77},
    {"home", 0, 71},   {"end", 0, 79},    {"pgup", 0, 73}, {"pgdn", 0, 81}, {"ins", 0, 82},
    {"del", 0, 83},    {"f1", 0, 59},     {"f2", 0, 60},   {"f3", 0, 61},   {"f4", 0, 62},
    {"f5", 0, 63},     {"f6", 0, 64},     {"f7", 0, 65},   {"f8", 0, 66},   {"f9", 0, 67},
    {"f10", 0, 68},    {"ahead", -1, -1},
}};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string KeyText(int first, int scan) {
  std::string key(1, static_cast<char>(first));
  if (scan >= 0) key += static_cast<char>(scan);
  return key;
}

// A decimal number of at most `maxDigits` digits, nothing else.
std::optional<long> ParseNumber(const std::string& text, std::size_t maxDigits) {
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Splits "word rest" at its first blank; the rest without its leading blanks.
std::pair<std::string, std::string> SplitWord(const std::string& name) {
  const std::size_t blank = name.find(' ');
  if (blank == std::string::npos) return {Lower(name), ""};
  const std::size_t rest = name.find_first_not_of(' ', blank);
  return {Lower(name.substr(0, blank)), rest == std::string::npos ? "" : name.substr(rest)};
}

// The item a bracketed name stands for, or an error message.
std::pair<std::optional<ScriptItem>, std::string> ReadName(const std::string& name) {
  const auto [word, rest] = SplitWord(name);
  if (name.find(' ') == std::string::npos) {
    for (const NamedKey& k : kNamedKeys) {
      if (word != k.name) continue;
      if (k.first < 0) return {ScriptItem{ScriptItem::Kind::Ahead, "", 0}, ""};
      return {ScriptItem{ScriptItem::Kind::Key, KeyText(k.first, k.scan), 0}, ""};
    }
  }
  if (word == "chr") {
    const auto code = ParseNumber(rest, 3);
    if (!code || *code > 255) return {std::nullopt, "<chr N> needs a code from 0 to 255"};
    return {ScriptItem{ScriptItem::Kind::Key, KeyText(static_cast<int>(*code), -1), 0}, ""};
  }
  if (word == "wait") {
    const auto ms = ParseNumber(rest, 9);
    if (!ms) return {std::nullopt, "<wait MS> needs a number of milliseconds"};
    return {ScriptItem{ScriptItem::Kind::Wait, "", *ms}, ""};
  }
  if (word == "shot") {
    if (rest.empty()) return {std::nullopt, "<shot PATH> needs a path"};
    return {ScriptItem{ScriptItem::Kind::Shot, rest, 0}, ""};
  }
  return {std::nullopt, "unknown name <" + name + ">"};
}

}  // namespace

KeyScript ParseKeyScript(const std::string& text) {
  KeyScript script;
  int line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      if (c == '\n' || i + 1 >= text.size() || text[i + 1] != '\n') {
        ++line;
        lineStart = i + 1;
      }
      continue;
    }
    if (c != '<') {
      script.items.push_back({ScriptItem::Kind::Key, std::string(1, c), 0});
      continue;
    }
    const int column = static_cast<int>(i - lineStart) + 1;
    const std::size_t close = text.find_first_of(">\r\n", i + 1);
    if (close == std::string::npos || text[close] != '>') {
      script.error = ScriptError{line, column, "\"<\" without \">\" on its line (write <lt>)"};
      return script;
    }
    auto [item, message] = ReadName(text.substr(i + 1, close - i - 1));
    if (!item) {
      script.error = ScriptError{line, column, message};
      return script;
    }
    script.items.push_back(std::move(*item));
    i = close;
  }
  return script;
}

std::string DescribeScriptError(const ScriptError& error) {
  return "line " + std::to_string(error.line) + ", column " + std::to_string(error.column) + ": " +
         error.message;
}

}  // namespace keth
