// keth-art-embed: writes a C++ source that holds files as byte arrays, for the artwork
// bundled into the game. Usage: keth-art-embed OUT.cpp DRIVEPATH=FILE...
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "generated_source.h"

namespace {

// Turns files into C++ source text. The arguments are read into a list of entries, each a path and
// the bytes of its file, and only when all have been read does Source build the whole text in
// memory for WriteAtomically to write. An entry's position in the list names its array, which is
// what ties the array to its row in the table.
struct Entry {
  std::string drivePath;
  std::vector<unsigned char> bytes;
};

// "DRIVEPATH=FILE" read into an entry; nothing when the file cannot be read or is empty.
std::optional<Entry> ReadEntry(const std::string& arg) {
  // Only the first '=' splits, so the file name may contain one but the drive path may not.
  const std::size_t equals = arg.find('=');
  if (equals == std::string::npos) return std::nullopt;
  std::ifstream in(arg.substr(equals + 1), std::ios::binary);
  if (!in) return std::nullopt;
  Entry entry{arg.substr(0, equals), {}};
  entry.bytes.assign(std::istreambuf_iterator<char>(in), {});
  // An empty file would give an array without elements, which C++ does not allow.
  if (entry.bytes.empty()) return std::nullopt;
  return entry;
}

void WriteArray(std::ostream& out, std::size_t index, const std::vector<unsigned char>& bytes) {
  out << "const std::uint8_t kFile" << index << "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The cast prints a number; an unsigned char would be written as a character. The comma after
    // the last value is allowed.
    out << (i % 20 == 0 ? "\n    " : "") << static_cast<int>(bytes[i]) << ",";
  }
  out << "\n};\n";
}

const keth::generated::SourceFrame kFrame{
    .program = "keth-art-embed",
    .from = "the bundled artwork",
    .header = "bundled_art.h",
    .type = "BundledFile",
    .table = "kFiles",
    .function = "BundledFiles",
};

std::string Source(const std::vector<Entry>& entries) {
  std::ostringstream code;
  keth::generated::OpenSource(code, kFrame);
  // The arrays come before the table because its rows name them and take their sizeof.
  for (std::size_t i = 0; i < entries.size(); ++i) WriteArray(code, i, entries[i].bytes);
  keth::generated::OpenTable(code, kFrame);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    code << "    {\"" << entries[i].drivePath << "\", kFile" << i << ", sizeof kFile" << i
         << "},\n";
  }
  keth::generated::CloseSource(code, kFrame);
  return code.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: keth-art-embed OUT.cpp DRIVEPATH=FILE...\n";
    return 2;
  }
  std::vector<Entry> entries;
  for (int i = 2; i < argc; ++i) {
    std::optional<Entry> entry = ReadEntry(argv[i]);
    if (!entry) {
      std::cerr << "keth-art-embed: cannot read " << argv[i] << "\n";
      return 1;
    }
    entries.push_back(std::move(*entry));
  }
  return keth::generated::WriteAtomically(argv[1], Source(entries), kFrame.program) ? 0 : 1;
}
