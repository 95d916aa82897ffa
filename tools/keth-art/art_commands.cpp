// The keth-art commands: argument parsing, the conversions in order, and the messages.
// Every output is built completely in memory before anything is written.
#include "art_commands.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>

#include "about/program_info.h"
#include "art_convert.h"
#include "art_files.h"
#include "machine/texts.h"
#include "png/png_io.h"

namespace keth::art {
namespace {

// Turns one command line into one conversion or report and an exit status. RunKethArt answers help
// and version requests itself and hands the rest to Dispatch, which has ParseOptions check the
// arguments before the command touches a file. The commands share no state: an Options value goes
// in, and trouble comes back as a UsageError (status 2) or another exception (status 1), turned
// into a message in RunKethArt alone. Info differs, since it reports a bad file as its result and
// returns its own status.
constexpr const char* kUsage =
    "keth-art: makes the game's picture files from PNG pictures, and back.\n"
    "\n"
    "usage:\n"
    "  keth-art import [--dither] [--size WxH] IN.png OUT\n"
    "      PNG -> image file holding one picture (portraits, other pictures). Every pixel\n"
    "      becomes the nearest of the 16 EGA colours; --dither spreads the difference\n"
    "      (Floyd-Steinberg), for photographs; --size resizes to W x H pixels first.\n"
    "  keth-art export [--glyphs] IN OUT.png\n"
    "      image file -> PNG in the palette colours. --glyphs: IN is a glyph sheet, and\n"
    "      the PNG shows its letters A..Z side by side; a sheet with a letter the game\n"
    "      cannot draw (larger than its 100-byte slot or the screen) is refused.\n"
    "  keth-art glyphs IN.png OUT\n"
    "      glyph sheet (\\KETH\\CHARS.SET) from a strip of the 26 letters A..Z of equal\n"
    "      width; each letter becomes the picture at the start of a 100-byte slot. Names\n"
    "      advance 6 pixels a letter and their lines are 7 pixels apart.\n"
    "  keth-art strips IN.png PREFIX\n"
    "      a 640 x 350 picture -> the four strips PREFIX.001 .. PREFIX.004 of 640 x 91,\n"
    "      90, 90 and 79 pixels (for BOARD and BUBBLE).\n"
    "  keth-art info [--glyphs] FILE\n"
    "      what an image file holds: size, data length, whether the game loads it.\n"
    "      --glyphs (or a file named CHARS.SET): FILE is a glyph sheet, loaded into the\n"
    "      game's 20000-byte glyph block, and every letter is checked.\n"
    "      Exits with status 1 and the reason for a file the game cannot load, or a\n"
    "      glyph sheet with a letter the game cannot draw.\n"
    "  keth-art --help | --version\n"
    "\n"
    "Environment: keth-art reads no environment variables; every file is named on its\n"
    "command line.\n"
    "\n"
    "Exit status: 0 done, 1 bad input (nothing is written), 2 wrong command line.\n"
    "\n";

// Thrown for a wrong command line, as opposed to bad input. It has no base class, so the handlers
// for ArtError and std::exception cannot take it and turn status 2 into 1.
struct UsageError {
  std::string message;
};

// What ParseOptions found after the command word. An empty size means the picture keeps its own
// dimensions; files keeps the order typed, so for the converting commands index 0 is the input and
// index 1 the output.
struct Options {
  bool dither = false;
  bool glyphs = false;
  std::optional<std::pair<int, int>> size;
  std::vector<std::string> files;
};

// The whole text must be one number: from_chars stops at the first foreign character, so "78x2"
// leaves ptr short of end and is refused. Empty text and overflow come back in ec, and a negative
// number fails the lower bound.
int ParseSide(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < 1 || value > 16384) {
    throw UsageError{"--size wants WxH, two whole numbers from 1 to 16384, as in 94x78"};
  }
  return value;
}

std::pair<int, int> ParseSize(const std::string& text) {
  // For "94x78" the separator is at index 2, giving "94" and "78". With a side missing, as in
  // "94x", ParseSide gets an empty text and refuses it.
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string::npos) throw UsageError{"--size wants WxH, as in 94x78"};
  return {ParseSide(text.substr(0, x)), ParseSide(text.substr(x + 1))};
}

// `allowed` holds one letter for each option the command takes: d for --dither, g for --glyphs, s
// for --size. An option the command does not take fails its test and falls through to the "unknown
// option" branch. Options and file names may be mixed in any order, and a repeated --size replaces
// the earlier one.
Options ParseOptions(const std::vector<std::string>& args, const std::string& allowed) {
  Options options;
  // Starts at 1 because args[0] is the command word.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--dither" && allowed.find('d') != std::string::npos) {
      options.dither = true;
    } else if (arg == "--glyphs" && allowed.find('g') != std::string::npos) {
      options.glyphs = true;
    } else if (arg == "--size" && allowed.find('s') != std::string::npos) {
      if (i + 1 >= args.size()) throw UsageError{"--size needs a value, as in --size 94x78"};
      // The increment consumes the value, so the loop does not take it for a file name.
      options.size = ParseSize(args[++i]);
    } else if (arg.rfind("--size=", 0) == 0 && allowed.find('s') != std::string::npos) {
      // 7 is the length of "--size=".
      options.size = ParseSize(arg.substr(7));
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is not caught here and counts as a file name.
      throw UsageError{"unknown option " + arg + " for " + args[0]};
    } else {
      options.files.push_back(arg);
    }
  }
  return options;
}

void ExpectFiles(const Options& options, std::size_t count, const std::string& command) {
  if (options.files.size() != count) {
    throw UsageError{command + " wants " + std::to_string(count) +
                     (count == 1 ? " file name" : " file names")};
  }
}

RgbImage ReadPicture(const std::string& path) {
  std::string error;
  const std::optional<RgbaImage> png = ReadPng(path, &error);
  if (!png) throw ArtError(path + ": " + error);
  return FromRgba(*png);
}

void Import(const Options& options) {
  ExpectFiles(options, 2, "import");
  RgbImage picture = ReadPicture(options.files[0]);
  // Resizing comes before the reduction to palette colours, so it works on the full RGB values and
  // its result still ends up in the 16 colours.
  if (options.size) picture = Resize(picture, options.size->first, options.size->second);
  const IndexedImage indexed =
      options.dither ? QuantiseDithered(picture) : QuantiseNearest(picture);
  WriteFileAtomically(options.files[1], PictureFile(indexed));
}

void Export(const Options& options) {
  ExpectFiles(options, 2, "export");
  IndexedImage picture;
  try {
    // The size limit follows the kind of file: a glyph sheet must fit the glyph block, any other
    // picture the larger scratch block's own limit.
    const std::vector<std::uint8_t> data =
        ReadImageFileData(options.files[0], options.glyphs ? kGlyphSheetBytes : kScratchBlockBytes);
    picture = options.glyphs ? GlyphStrip(data) : DecodePictureData(data);
  } catch (const ArtError& error) {
    // Adds the input's path to the reason. The PNG is written outside this try, so a failure there
    // is not blamed on the input file.
    throw ArtError(options.files[0] + ": " + error.what());
  }
  WritePngAtomically(options.files[1], picture);
}

void Glyphs(const Options& options, std::ostream& err) {
  ExpectFiles(options, 2, "glyphs");
  const IndexedImage strip = QuantiseNearest(ReadPicture(options.files[0]));
  // Built before the warning below, so a strip that is refused gives only its error.
  const std::vector<std::uint8_t> file = GlyphSheetFile(strip);
  const int letterWidth = strip.width / kGlyphCount;
  // Only a warning: the sheet is still written and the status stays 0. A strip 156 pixels wide has
  // letters of 156 / 26 = 6 and passes; one of 182 has letters of 7 and is reported.
  if (letterWidth > kGlyphAdvance || strip.height > kNameLineStep) {
    err << "keth-art: warning: letters of " << letterWidth << " x " << strip.height
        << " pixels overlap in names (they advance 6 pixels, lines are 7 apart)\n";
  }
  WriteFileAtomically(options.files[1], file);
}

// All four strips are written to temporary files first and renamed only when every one
// of them was written, so a failure leaves none of them behind.
void Strips(const Options& options) {
  ExpectFiles(options, 2, "strips");
  const auto files = StripFiles(QuantiseNearest(ReadPicture(options.files[0])));
  std::vector<std::filesystem::path> temps, finals;
  try {
    for (std::size_t k = 0; k < files.size(); ++k) {
      finals.push_back(options.files[1] + ".00" + std::to_string(k + 1));
      // Noted before the write, so the clean-up below also covers the file whose write failed.
      temps.push_back(finals.back().string() + ".part");
      WriteFileAtomically(temps.back(), files[k]);
    }
    for (std::size_t k = 0; k < files.size(); ++k) std::filesystem::rename(temps[k], finals[k]);
  } catch (...) {
    std::error_code ignored;
    // The error_code form does not throw, so a temporary file that is already gone cannot replace
    // the exception being passed on.
    for (const auto& temp : temps) std::filesystem::remove(temp, ignored);
    throw;
  }
}

// The palette numbers that occur, ascending and separated by blanks: pixels 7, 0, 7, 15 give "0 7
// 15".
std::string ColoursUsed(const IndexedImage& picture) {
  bool used[16] = {};
  // The mask keeps the index inside the 16 entries of `used`.
  for (std::uint8_t p : picture.pixels) used[p & 15] = true;
  std::string text;
  for (int c = 0; c < 16; ++c) {
    if (used[c]) text += (text.empty() ? "" : " ") + std::to_string(c);
  }
  return text;
}

// Recognises a sheet by its content when neither --glyphs nor the file name says so: each slot
// must start with a block of non-zero width that fits the slot.
bool LooksLikeGlyphSheet(const std::vector<std::uint8_t>& data) {
  // Keeps each subspan below inside the data; 26 slots of 100 bytes need 2600.
  if (data.size() < kGlyphCount * kGlyphSlotBytes) return false;
  for (int g = 0; g < kGlyphCount; ++g) {
    const auto size = ReadBlockSize(std::span(data).subspan(g * kGlyphSlotBytes));
    if (size.width == 0 || ImageBlockBytes(size.width, size.height) > kGlyphSlotBytes) return false;
  }
  return true;
}

void DescribePicture(const std::vector<std::uint8_t>& data, std::ostream& out) {
  // Read apart from the decoding, so the announced size can be shown even when the pixels are
  // incomplete.
  const BlockSize size = ReadBlockSize(data);
  const std::optional<IndexedImage> picture = DecodeImageBlock(data);
  if (!picture) {
    out << "  picture:      announces " << size.width << " x " << size.height
        << " pixels, but the data is too short for it\n";
    return;
  }
  out << "  picture:      " << size.width << " x " << size.height << " pixels ("
      << ImageBlockBytes(size.width, size.height) << " bytes), colours " << ColoursUsed(*picture)
      << "\n";
  // A remark in the report only; it does not change the exit status.
  if (size.width > kScreenW || size.height > kScreenH) {
    out << "  note:         larger than the 640 x 350 screen; the game cannot draw it\n";
  }
}

// The game loads only "\KETH\CHARS.SET" as a glyph sheet.
bool IsGlyphFileName(const std::string& path) {
  // The folder is ignored and case does not matter, so "art/chars.set" counts too.
  return Capitals(std::filesystem::path(path).filename().string()) == "CHARS.SET";
}

// Describes a glyph sheet; returns what makes it unusable for the game, "" when nothing.
std::string DescribeGlyphSheet(const std::vector<std::uint8_t>& data, std::ostream& out) {
  std::vector<std::string> problems;
  for (int g = 0; g < kGlyphCount; ++g) {
    std::string problem = GlyphProblem(data, g);
    if (!problem.empty()) problems.push_back(std::move(problem));
  }
  if (problems.empty()) {
    // Reached only when no letter has a problem, so the strip is put together from 26 usable
    // letters.
    const IndexedImage strip = GlyphStrip(data);
    out << "  glyph sheet:  26 letters A..Z, up to " << strip.width / kGlyphCount << " x "
        << strip.height << " pixels, colours " << ColoursUsed(strip) << "\n";
    return "";
  }
  out << "  glyph sheet:  the game draws nothing for " << problems.size() << " of its letters:\n";
  for (const std::string& problem : problems) out << "                " << problem << "\n";
  // The full list has gone to `out`; the caller's one-line error names the first problem and
  // counts the rest, so three problems read as the first "(and 2 more)".
  return problems.front() +
         (problems.size() > 1 ? " (and " + std::to_string(problems.size() - 1) + " more)" : "") +
         "; the game draws nothing for it";
}

// Returns the reason the file is unusable, or "" when there is none. It can say "yes" at once
// because the caller has already read the data under the size limit named here.
std::string DescribeData(const std::vector<std::uint8_t>& data, bool glyphs, std::ostream& out) {
  if (glyphs) {
    out << "  loads:        yes, into the game's " << kGlyphSheetBytes << "-byte glyph sheet\n";
    return DescribeGlyphSheet(data, out);
  }
  out << "  loads:        yes, into the game's " << kScratchBlockBytes << "-byte picture block"
      << (data.size() <= kGlyphSheetBytes ? " (fits the 20000-byte glyph sheet too)\n" : "\n");
  if (LooksLikeGlyphSheet(data)) return DescribeGlyphSheet(data, out);
  DescribePicture(data, out);
  return "";
}

// A glyph sheet (--glyphs, or a file named CHARS.SET) is loaded into the game's glyph
// block and every letter checked; any other file as a picture.
int Info(const Options& options, std::ostream& out, std::ostream& err) {
  ExpectFiles(options, 1, "info");
  const std::string& path = options.files[0];
  const bool glyphs = options.glyphs || IsGlyphFileName(path);
  out << path << "\n";
  std::error_code ec;
  const auto fileSize = std::filesystem::file_size(path, ec);
  // A file whose size cannot be had just loses this line; the loading below gives the reason.
  if (!ec) out << "  file size:    " << fileSize << " bytes\n";
  std::ifstream in(path, std::ios::binary);
  std::uint8_t header[7] = {};
  if (in.read(reinterpret_cast<char*>(header), 7) && header[0] == 0xFD) {
    // The length is stored low byte first: 0x20 and 0x4E give 0x4E20, or 20000. It is printed
    // before loading, so it also appears for a file that is then refused.
    out << "  data length:  " << (header[5] | (header[6] << 8)) << " bytes\n";
  }
  std::string problem;
  try {
    // The read is an argument, so it finishes before DescribeData prints; if it throws, the report
    // says only "no".
    problem = DescribeData(ReadImageFileData(path, glyphs ? kGlyphSheetBytes : kScratchBlockBytes),
                           glyphs, out);
  } catch (const ArtError& error) {
    out << "  loads:        no: " << error.what() << "\n";
    problem = error.what();
  }
  if (problem.empty()) return 0;
  err << "keth-art: " << path << ": " << problem << "\n";
  return 1;
}

// Needs at least one argument, which RunKethArt makes sure of. Apart from info, a command that
// returns has succeeded, hence the single 0 at the end.
int Dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const std::string& command = args[0];
  if (command == "import") {
    Import(ParseOptions(args, "ds"));
  } else if (command == "export") {
    Export(ParseOptions(args, "g"));
  } else if (command == "glyphs") {
    Glyphs(ParseOptions(args, ""), err);
  } else if (command == "strips") {
    Strips(ParseOptions(args, ""));
  } else if (command == "info") {
    return Info(ParseOptions(args, "g"), out, err);
  } else {
    throw UsageError{"unknown command " + command};
  }
  return 0;
}

}  // namespace

int RunKethArt(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Bare keth-art is a wrong command line, so the usage goes to `err` with status 2; when asked
  // for, it goes to `out` with status 0.
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    (args.empty() ? err : out) << kUsage << ManualPageLine("keth-art", 1) << "\n";
    return args.empty() ? 2 : 0;
  }
  // Only when it stands alone; with further arguments it reaches Dispatch and is refused as an
  // unknown command.
  if (args.size() == 1 && args[0] == "--version") {
    out << VersionText("keth-art") << "\n";
    return 0;
  }
  try {
    return Dispatch(args, out, err);
  } catch (const UsageError& error) {
    err << "keth-art: " << error.message << "\n(keth-art --help shows the commands)\n";
    return 2;
  } catch (const ArtError& error) {
    err << "keth-art: " << error.what() << "\n";
    return 1;
  } catch (const std::exception& error) {
    err << "keth-art: " << error.what() << "\n";
    return 1;
  }
}

}  // namespace keth::art
