// Small text helpers shared by the game and its tools: trailing blanks (code 32) cut off,
// the letters a..z turned into capitals, and a typed key's text in capitals.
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

// A key text as the game compares it: a one-character key with a..z in capitals. A
// two-character key (NUL and a scan code) stays as it is, since scan codes 97..122
// (Ctrl-F4..F10, Alt-F1..F10) would otherwise turn into those of the cursor keys.
inline std::string CapitalKey(std::string key) {
  if (key.size() == 1) key[0] = CapitalLetter(key[0]);
  return key;
}

}  // namespace keth
