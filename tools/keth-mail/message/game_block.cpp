// Encoding the game message text into a mail-safe block and decoding it again, refusing a
// block that was cut or damaged on its way.
#include "message/game_block.h"

#include <zlib.h>

#include <cstdio>
#include <optional>

namespace keth::mail {

namespace {

constexpr const char* kLengthKey = "Length: ";
constexpr const char* kChecksumKey = "CRC-32: ";

bool PassesAsIs(unsigned char c) {
  return c >= 32 && c <= 126 && c != '~';
}

std::string Escaped(unsigned char c) {
  char hex[4];
  std::snprintf(hex, sizeof hex, "~%02X", c);
  return hex;
}

// The line without a "\r" at its end and without blanks or tabs after its last bar.
std::string Cleaned(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t') &&
         line.find('|') != std::string::npos) {
    line.pop_back();
  }
  return line;
}

std::string Trimmed(std::string line) {
  line = Cleaned(std::move(line));
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  return line;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes one "|...|" line stands for; nothing when the line is not of that form.
std::optional<std::string> DecodeLine(const std::string& line) {
  if (line.size() < 2 || line.front() != '|' || line.back() != '|') return std::nullopt;
  std::string bytes;
  for (std::size_t i = 1; i + 1 < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c != '~') {
      if (c < 32 || c > 126) return std::nullopt;
      bytes += static_cast<char>(c);
      continue;
    }
    if (i + 3 > line.size() - 1) return std::nullopt;
    const int high = HexValue(line[i + 1]), low = HexValue(line[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return bytes;
}

// The number after `key` on the line, in `base`; -1 when the line is not of that form.
long NumberAfter(const std::string& line, const std::string& key, int base) {
  if (line.rfind(key, 0) != 0 || line.size() == key.size()) return -1;
  const std::string digits = line.substr(key.size());
  if (digits.size() > 10) return -1;
  for (char c : digits) {
    if (base == 10 ? !(c >= '0' && c <= '9') : HexValue(c) < 0) return -1;
  }
  return std::stol(digits, nullptr, base);
}

DecodedBlock Refused(std::string why) {
  DecodedBlock block;
  block.found = true;
  block.error = std::move(why);
  return block;
}

}  // namespace

std::uint32_t TextChecksum(const std::string& bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
  return static_cast<std::uint32_t>(crc);
}

std::vector<std::string> EncodeGameBlock(const std::string& text) {
  char checksum[16];
  std::snprintf(checksum, sizeof checksum, "%08x", static_cast<unsigned>(TextChecksum(text)));
  std::vector<std::string> lines = {kBlockBegin, kLengthKey + std::to_string(text.size()),
                                    kChecksumKey + std::string(checksum)};
  std::string line = "|";
  for (unsigned char c : text) {
    const std::string piece = PassesAsIs(c) ? std::string(1, static_cast<char>(c)) : Escaped(c);
    if (line.size() + piece.size() + 1 > kBlockLineWidth) {
      lines.push_back(line + "|");
      line = "|";
    }
    line += piece;
  }
  if (line.size() > 1 || text.empty()) lines.push_back(line + "|");
  lines.push_back(kBlockEnd);
  return lines;
}

DecodedBlock DecodeGameBlock(const std::vector<std::string>& lines) {
  // The block comes last: the readable body before it may show a peer's texts (a move
  // counter, a name) that hold a line like the begin line, so the last one counts.
  std::size_t i = lines.size();
  while (i > 0 && Trimmed(lines[i - 1]) != kBlockBegin) --i;
  if (i == 0) return DecodedBlock{};
  --i;
  const long length =
      i + 1 < lines.size() ? NumberAfter(Trimmed(lines[i + 1]), kLengthKey, 10) : -1;
  const long checksum =
      i + 2 < lines.size() ? NumberAfter(Trimmed(lines[i + 2]), kChecksumKey, 16) : -1;
  if (length < 0 || checksum < 0)
    return Refused("the game message block has no length or checksum");
  std::string text;
  for (i += 3; i < lines.size(); ++i) {
    const std::string line = Cleaned(lines[i]);
    if (Trimmed(line) == kBlockEnd) break;
    const std::optional<std::string> bytes = DecodeLine(line);
    if (!bytes && i + 1 == lines.size()) {  // the text ends inside its last line
      i = lines.size();
      break;
    }
    if (!bytes) {
      return Refused("line " + std::to_string(i + 1) +
                     " of the message is damaged inside the game message block");
    }
    text += *bytes;
  }
  if (i == lines.size()) return Refused("the message is cut: its game message block has no end");
  DecodedBlock block;
  block.found = true;
  if (text.size() != static_cast<std::size_t>(length)) {
    block.damage =
        ("the game text is " + std::to_string(text.size()) + " characters long, its block says " +
         std::to_string(length) + ": the message was cut or damaged on its way");
  } else if (TextChecksum(text) != static_cast<std::uint32_t>(checksum)) {
    block.damage = "the game text does not match its checksum: the message was damaged on its way";
  }
  block.text = std::move(text);
  return block;
}

}  // namespace keth::mail
