// Test support: a message text cut at every ":" into its lines, exactly, with no limit on
// their number and no blank removed, so that a test can change one line and join them again.
#pragma once

#include <string>
#include <vector>

namespace keth::test {

// The lines of a message text (index 0 is line 1).
inline std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == ':') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

}  // namespace keth::test
