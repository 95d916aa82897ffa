// End-to-end test support: runs the real binary headless in a temporary folder with a key
// script, and reads back its exit status, messages, screenshots, sound log and screen text.
#pragma once

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "machine/font.h"
#include "machine/image_block.h"

extern char** environ;

namespace keth::e2e {

namespace fs = std::filesystem;

// The fixed start time of every run unless a test gives another (KETH_CLOCK).
inline constexpr const char* kDefaultClock = "2026-03-07 14:05:33";

inline constexpr int kShotWidth = 640;
inline constexpr int kShotHeight = 350;

// ---------------------------------------------------------------------------------------
// Pictures

inline IndexedImage BlankImage(int width, int height, std::uint8_t colour = 0) {
  return IndexedImage{width, height,
                      std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, colour)};
}

inline void SetPixel(IndexedImage& image, int x, int y, std::uint8_t colour) {
  image.pixels[static_cast<std::size_t>(y) * image.width + x] = colour;
}

// The w x h rectangle of `image` whose top-left corner is (x, y); parts outside are 0.
inline IndexedImage Crop(const IndexedImage& image, int x, int y, int w, int h) {
  IndexedImage out = BlankImage(w, h);
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      const int sx = x + col, sy = y + row;
      if (sx >= 0 && sy >= 0 && sx < image.width && sy < image.height) {
        SetPixel(out, col, row, image.at(sx, sy));
      }
    }
  }
  return out;
}

// Number of pixels that differ (every pixel when the sizes differ).
inline long CountDifferences(const IndexedImage& a, const IndexedImage& b) {
  if (a.width != b.width || a.height != b.height) {
    return static_cast<long>(std::max(a.pixels.size(), b.pixels.size()));
  }
  long differences = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) differences += a.pixels[i] != b.pixels[i];
  return differences;
}

// "x,y: a vs b" for the first differing pixel, "" when the images are equal.
inline std::string FirstDifference(const IndexedImage& a, const IndexedImage& b) {
  if (a.width != b.width || a.height != b.height) {
    return "sizes " + std::to_string(a.width) + "x" + std::to_string(a.height) + " and " +
           std::to_string(b.width) + "x" + std::to_string(b.height);
  }
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.at(x, y) != b.at(x, y)) {
        return std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a.at(x, y)) +
               " vs " + std::to_string(b.at(x, y));
      }
    }
  }
  return "";
}

// Reads a PNG written by the program back into EGA colour indices. A pixel of a colour
// outside the palette reads as 255. Nothing when the file cannot be read.
inline std::optional<IndexedImage> ReadShot(const fs::path& path) {
  static constexpr std::uint32_t kPalette[16] = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
  png.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  IndexedImage image = BlankImage(static_cast<int>(png.width), static_cast<int>(png.height), 255);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const std::uint32_t colour = (rgb[3 * i] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i + 2];
    for (std::uint8_t c = 0; c < 16; ++c) {
      if (kPalette[c] == colour) image.pixels[i] = c;
    }
  }
  return image;
}

// ---------------------------------------------------------------------------------------
// Text on the screen, read back from the 8 x 14 cells with the program's own font.

// True when the cell at text row `row`, column `column` (both from 1) shows `ch` drawn in
// `colour`: the glyph's pixels have that colour and every other pixel is 0.
inline bool CellShows(const IndexedImage& screen, int row, int column, unsigned char ch,
                      int colour) {
  const int x0 = 8 * (column - 1), y0 = 14 * (row - 1);
  if (x0 < 0 || y0 < 0 || x0 + 8 > screen.width || y0 + 14 > screen.height) return false;
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool set = (kFont8x14[ch][y] & (0x80 >> x)) != 0;
      if (screen.at(x0 + x, y0 + y) != (set ? colour : 0)) return false;
    }
  }
  return true;
}

// The one non-zero colour of a cell: 0 when the cell is all black, -1 when it holds
// several colours (or lies off the screen).
inline int CellColour(const IndexedImage& screen, int row, int column) {
  const int x0 = 8 * (column - 1), y0 = 14 * (row - 1);
  if (x0 < 0 || y0 < 0 || x0 + 8 > screen.width || y0 + 14 > screen.height) return -1;
  int colour = 0;
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 8; ++x) {
      const int c = screen.at(x0 + x, y0 + y);
      if (c == 0) continue;
      if (colour != 0 && c != colour) return -1;
      colour = c;
    }
  }
  return colour;
}

// The character a cell shows: a blank for an all-black cell, '\x01'.. for the other code
// page 437 glyphs (printable ASCII is tried first), '?' when no glyph matches.
inline char CellText(const IndexedImage& screen, int row, int column) {
  const int colour = CellColour(screen, row, column);
  if (colour == 0) return ' ';
  if (colour < 0) return '?';
  for (int ch = 32; ch < 127; ++ch) {
    if (CellShows(screen, row, column, static_cast<unsigned char>(ch), colour)) {
      return static_cast<char>(ch);
    }
  }
  for (int ch = 1; ch < 256; ++ch) {
    if (CellShows(screen, row, column, static_cast<unsigned char>(ch), colour)) {
      return static_cast<char>(ch);
    }
  }
  return '?';
}

// `length` characters of text row `row` from column `column` on.
inline std::string ScreenText(const IndexedImage& screen, int row, int column, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += CellText(screen, row, column + i);
  return text;
}

// A whole text row (80 columns).
inline std::string ScreenLine(const IndexedImage& screen, int row) {
  return ScreenText(screen, row, 1, 80);
}

// The colour of the character in a cell; 0 for a black cell, -1 when it is no character
// of the font in a single colour.
inline int TextColourAt(const IndexedImage& screen, int row, int column) {
  const int colour = CellColour(screen, row, column);
  if (colour <= 0) return colour;
  return CellText(screen, row, column) == '?' ? -1 : colour;
}

// Where `text` stands on the screen as characters: {row, column} of its first character.
inline std::optional<std::pair<int, int>> FindText(const IndexedImage& screen,
                                                   const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    const std::size_t at = ScreenLine(screen, row).find(text);
    if (at != std::string::npos) return std::make_pair(row, static_cast<int>(at) + 1);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Simple artwork, so tests do not depend on the bundled pictures.

// The test board picture: blue with diagonal light-blue lines, a brown frame round the
// squares, and two black marker areas outlined in white at the marker fill points.
inline IndexedImage TestBoardPicture() {
  IndexedImage picture = BlankImage(kShotWidth, kShotHeight, 1);
  for (int y = 0; y < kShotHeight; ++y) {
    for (int x = 0; x < kShotWidth; ++x) {
      if ((x + 2 * y) % 23 == 0) SetPixel(picture, x, y, 9);
      if (x >= 76 && x <= 323 && y >= 40 && y <= 280) SetPixel(picture, x, y, 6);
    }
  }
  const std::array<std::array<int, 4>, 2> markers = {{{598, 28, 622, 52}, {423, 123, 447, 147}}};
  for (const auto& m : markers) {
    for (int y = m[1]; y <= m[3]; ++y) {
      for (int x = m[0]; x <= m[2]; ++x) {
        const bool edge = x == m[0] || x == m[2] || y == m[1] || y == m[3];
        SetPixel(picture, x, y, edge ? 15 : 0);
      }
    }
  }
  return picture;
}

// The test speech-bubble picture: light grey with dark grey diagonals and a white bubble.
inline IndexedImage TestBubblePicture() {
  IndexedImage picture = BlankImage(kShotWidth, kShotHeight, 7);
  for (int y = 0; y < kShotHeight; ++y) {
    for (int x = 0; x < kShotWidth; ++x) {
      if ((x + 1000 - y) % 19 == 0) SetPixel(picture, x, y, 8);
      const double dx = (x - 320) / 300.0, dy = (y - 230) / 110.0;
      if (dx * dx + dy * dy <= 1.0) SetPixel(picture, x, y, 15);
    }
  }
  return picture;
}

// A 90 x 70 portrait: a frame of `edge` round a field of `fill` with a diagonal cross.
inline IndexedImage TestPortrait(std::uint8_t fill, std::uint8_t edge) {
  IndexedImage portrait = BlankImage(90, 70, fill);
  for (int y = 0; y < 70; ++y) {
    for (int x = 0; x < 90; ++x) {
      const bool frame = x == 0 || y == 0 || x == 89 || y == 69;
      if (frame || x * 70 == y * 90 || (89 - x) * 70 == y * 90) SetPixel(portrait, x, y, edge);
    }
  }
  return portrait;
}
inline IndexedImage TestPortraitNph() {
  return TestPortrait(2, 10);
}  // a player with a name
inline IndexedImage TestPortraitNpy() {
  return TestPortrait(5, 13);
}  // an empty seat

// The glyph of capital `letter` in the test glyph sheet: 5 x 6 pixels of colour 15, a
// bar on top and the letter's number (1..26) in binary in the rows below, one bit a row.
inline IndexedImage TestGlyph(char letter) {
  const int number = letter - 'A' + 1;
  IndexedImage glyph = BlankImage(5, 6);
  for (int x = 0; x < 5; ++x) SetPixel(glyph, x, 0, 15);
  for (int bit = 0; bit < 5; ++bit) {
    const bool on = (number >> bit) & 1;
    for (int x = 0; x < 5; ++x) {
      if (on ? x != 2 : x == 2) SetPixel(glyph, x, bit + 1, 15);
    }
  }
  return glyph;
}

// The data of the test glyph file: 26 slots of 100 bytes, letter images "A".."Z".
inline std::vector<std::uint8_t> TestGlyphSheet() {
  std::vector<std::uint8_t> sheet(26 * 100, 0);
  for (int g = 0; g < 26; ++g) {
    const std::vector<std::uint8_t> block = EncodeImageBlock(TestGlyph(static_cast<char>('A' + g)));
    std::copy(block.begin(), block.end(), sheet.begin() + 100 * g);
  }
  return sheet;
}

// The bytes of an image file holding `image`.
inline std::string ImageFileBytes(const IndexedImage& image) {
  const std::vector<std::uint8_t> file = MakeImageFile(EncodeImageBlock(image));
  return std::string(file.begin(), file.end());
}

// Heights of the four strips that tile a full-screen picture.
inline constexpr std::array<int, 4> kStripHeights = {91, 90, 90, 79};
inline constexpr std::array<int, 4> kStripRows = {0, 91, 181, 271};

// Strip k (1..4) of a full-screen picture.
inline IndexedImage Strip(const IndexedImage& picture, int k) {
  return Crop(picture, 0, kStripRows[k - 1], kShotWidth, kStripHeights[k - 1]);
}

// ---------------------------------------------------------------------------------------
// A run of the program.

struct RunOptions {
  std::string program = KETH_BINARY;  // the game, or a tool a test names
  std::string keys;                   // the key script's text
  std::vector<std::string> args;      // command-line arguments
  std::string clock = kDefaultClock;
  // Further variables, set after the harness's own (so they may replace them).
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<std::string> unset;  // variables to leave out of the environment
  int timeoutSeconds = 300;        // a hung program is killed and reported as status -1
};

struct RunResult {
  int status = -1;  // the exit status; 128 + signal number when killed by a signal
  std::string out;  // standard output
  std::string err;  // standard error
  std::optional<IndexedImage> screen;  // KETH_SCREENSHOT, read back; none when not written
  std::vector<std::string> sounds;     // the lines of KETH_SOUNDLOG
};

// A temporary folder with the drive folder "drive" inside it; the program runs with the
// folder as its current directory, so "<shot a.png>" lands in Path("a.png").
class Sandbox {
 public:
  Sandbox() {
    std::string pattern = (fs::temp_directory_path() / "keth-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) root_ = pattern;
    fs::create_directories(root_ / "drive");
  }
  ~Sandbox() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const fs::path& root() const { return root_; }
  fs::path drive() const { return root_ / "drive"; }
  fs::path Path(const std::string& relative) const { return root_ / relative; }

  // Files inside the drive folder, by host path relative to the drive root ("KETH/X").
  void WriteDriveFile(const std::string& relative, const std::string& bytes) const {
    WriteBytes(drive() / relative, bytes);
  }
  std::string ReadDriveFile(const std::string& relative) const {
    return ReadBytes(drive() / relative);
  }
  bool DriveFileExists(const std::string& relative) const { return fs::exists(drive() / relative); }
  void WriteImage(const std::string& relative, const IndexedImage& image) const {
    WriteDriveFile(relative, ImageFileBytes(image));
  }

  // The four strips "NAME.001".."NAME.004" of `picture` into drive folder `folder`.
  void WriteStrips(const std::string& folder, const std::string& name,
                   const IndexedImage& picture) const {
    for (int k = 1; k <= 4; ++k)
      WriteImage(folder + name + ".00" + std::to_string(k), Strip(picture, k));
  }

  // The test artwork: board and bubble strips in drive folder `stripFolder` ("" for the
  // root, else ending in "/"), "KETH/CHARS.SET", and "NPH.FCE" and "NPY.FCE" in
  // `portraitFolder`.
  void WriteArtwork(const std::string& stripFolder = "",
                    const std::string& portraitFolder = "") const {
    WriteStrips(stripFolder, "BOARD", TestBoardPicture());
    WriteStrips(stripFolder, "BUBBLE", TestBubblePicture());
    const std::vector<std::uint8_t> glyphs = MakeImageFile(TestGlyphSheet());
    WriteDriveFile("KETH/CHARS.SET", std::string(glyphs.begin(), glyphs.end()));
    WriteImage(portraitFolder + "NPH.FCE", TestPortraitNph());
    WriteImage(portraitFolder + "NPY.FCE", TestPortraitNpy());
  }

  // Runs the binary headless with the key script and options; see RunOptions.
  RunResult Run(const RunOptions& options = {}) const { return Collect(Launch(options), options); }

  // Starts the binary as Run does, without waiting for it; Collect waits for it to end
  // (or kills it after the options' timeout) and reads what it left.
  pid_t Launch(const RunOptions& options) const {
    WriteBytes(Path("keys.txt"), options.keys);
    std::error_code ec;
    fs::remove(Path("screen.png"), ec);
    fs::remove(Path("sounds.log"), ec);
    return Spawn(options);
  }
  RunResult Collect(pid_t pid, const RunOptions& options) const {
    RunResult result;
    result.status = pid < 0 ? -1 : Wait(pid, options.timeoutSeconds);
    result.out = ReadBytes(Path("stdout.txt"));
    result.err = ReadBytes(Path("stderr.txt"));
    result.screen = ReadShot(Path("screen.png"));
    result.sounds = ReadLines(Path("sounds.log"));
    return result;
  }

  static void WriteBytes(const fs::path& path, const std::string& bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::vector<std::string> ReadLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::vector<std::string> Environment(const RunOptions& options) const {
    std::vector<std::pair<std::string, std::string>> vars = {
        {"KETH_HOST", "headless"},
        {"KETH_DRIVE", drive().string()},
        {"KETH_KEYS", Path("keys.txt").string()},
        {"KETH_CLOCK", options.clock},
        {"KETH_SCREENSHOT", Path("screen.png").string()},
        {"KETH_SOUNDLOG", Path("sounds.log").string()}};
    vars.insert(vars.end(), options.env.begin(), options.env.end());
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::strncmp(*e, "KETH_", 5) != 0) env.emplace_back(*e);
    }
    const auto named = [](const std::string& name) {
      return [name](const std::string& s) { return s.rfind(name + "=", 0) == 0; };
    };
    for (const auto& [name, value] : vars) {
      std::erase_if(env, named(name));
      env.push_back(name + "=" + value);
    }
    for (const auto& name : options.unset) std::erase_if(env, named(name));  // also inherited
    return env;
  }

  static std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& t : texts) pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
  }

  pid_t Spawn(const RunOptions& options) const {
    std::vector<std::string> argTexts = {options.program};
    argTexts.insert(argTexts.end(), options.args.begin(), options.args.end());
    std::vector<std::string> envTexts = Environment(options);
    std::vector<char*> argv = Pointers(argTexts), envp = Pointers(envTexts);
    const std::string dir = root_.string(), out = Path("stdout.txt"), err = Path("stderr.txt");
    const pid_t pid = fork();
    if (pid == 0) {
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int n = open("/dev/null", O_RDONLY);
      if (o < 0 || e < 0 || n < 0 || chdir(dir.c_str()) != 0) _exit(126);
      dup2(n, 0);
      dup2(o, 1);
      dup2(e, 2);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    return pid;
  }

  static int Wait(pid_t pid, int timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  }

  fs::path root_;
};

}  // namespace keth::e2e
