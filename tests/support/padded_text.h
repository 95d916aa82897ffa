// Test support: a text cut or padded with blanks to a field width, the way names, record
// fields and note lines stand in the files and on the screen.
#pragma once

#include <cstddef>
#include <string>

namespace keth::test {

// The first `width` characters of `text`, with blanks added when it is shorter.
inline std::string Padded(const std::string& text, std::size_t width) {
  std::string padded = text;
  padded.resize(width, ' ');
  return padded;
}

}  // namespace keth::test
