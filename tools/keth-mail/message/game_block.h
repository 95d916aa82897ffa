// The exact game message text as a block of mail lines that survives every mail path byte
// for byte: 7-bit, at most 76 characters a line, trailing blanks kept, with a checksum.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace keth::mail {

inline constexpr const char* kBlockBegin = "-----BEGIN KETH GAME MESSAGE-----";
inline constexpr const char* kBlockEnd = "-----END KETH GAME MESSAGE-----";
inline constexpr std::size_t kBlockLineWidth = 76;

// CRC-32 (the one of zip and PNG) of the bytes.
std::uint32_t TextChecksum(const std::string& bytes);

// The block's lines, from the begin line to the end line: a length line, a checksum line,
// then the text in lines "|...|". Inside the bars every byte from 32 to 126 but "~" stands
// for itself; "~" and every other byte are written "~XX" in hexadecimal capitals.
std::vector<std::string> EncodeGameBlock(const std::string& text);

struct DecodedBlock {
  bool found = false;  // a begin line was there: the message means to carry a game
  std::string error;   // why no text can be read from the block; "" when one can
  std::string damage;  // why the text read does not match its length or checksum
  std::string text;    // the game message text: exact when neither error nor damage
  bool ok() const { return found && error.empty(); }
};

// Finds the block among `lines` (line ends "\r" and blanks after the last bar are
// forgiven: mail paths add them) and reads its text, saying what is wrong when the block
// cannot be read or the text does not match its length and checksum.
DecodedBlock DecodeGameBlock(const std::vector<std::string>& lines);

}  // namespace keth::mail
