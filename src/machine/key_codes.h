// The keys the game reads as one character: Enter, Esc and Backspace, by their codes and
// as the key texts ReadKey returns (the scan codes of the others are the key table).
#pragma once

#include <string_view>

namespace keth {

inline constexpr char kBackspace = 8;
inline constexpr char kEnter = 13;
inline constexpr char kEsc = 27;

inline constexpr std::string_view kBackspaceKey = "\x08";
inline constexpr std::string_view kEnterKey = "\r";
inline constexpr std::string_view kEscKey = "\x1b";

}  // namespace keth
