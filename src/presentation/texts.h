// Small text helpers shared by the game and its tools: trailing blanks (code 32) cut off,
// and the letters a..z turned into capitals with every other byte left as it is.
#pragma once

#include <string>

namespace keth {

// The text without its trailing blanks; only code 32 counts as a blank.
inline std::string TrimRight(const std::string& text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// The capital of a..z; every other byte (digits, marks, NUL, scan codes, bytes from 128 up)
// unchanged, whatever the locale.
constexpr char CapitalLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The text with CapitalLetter applied to each byte.
inline std::string Capitals(std::string text) {
  for (char& c : text) c = CapitalLetter(c);
  return text;
}

}  // namespace keth
