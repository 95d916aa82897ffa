// Readable names for the cases of parametrised tests: a text of the case made fit for a
// test name, so that test lists and logs name each case instead of dumping its bytes.
#pragma once

#include <cstddef>
#include <string>

namespace keth::test {

// Letters and digits kept, every run of other characters one "_", none at the ends;
// "Empty" for a text without letters or digits.
inline std::string NameOf(const std::string& text) {
  std::string name;
  for (char c : text) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (keep) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "Empty" : name;
}

// The case's number in front keeps names of similar texts apart: "3_chr_13".
inline std::string CaseName(std::size_t index, const std::string& text) {
  return std::to_string(index) + "_" + NameOf(text);
}

}  // namespace keth::test
