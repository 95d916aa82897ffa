// The game's picture files built from palette pictures, and back: single-image files,
// glyph sheets, the four strips of a full-screen picture, written so that a failure
// never leaves a half-written file behind.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/image_block.h"

namespace keth::art {

// A problem with the input or output, with a message for the user.
class ArtError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Capacities of the blocks the game loads pictures into.
inline constexpr std::size_t kScratchBlockBytes = 65534;
inline constexpr std::size_t kGlyphSheetBytes = 20000;
inline constexpr std::size_t kGlyphSlotBytes = 100;
inline constexpr int kGlyphCount = 26;
inline constexpr int kGlyphAdvance = 6;
inline constexpr int kNameLineStep = 7;
inline constexpr int kScreenW = 640;
inline constexpr int kScreenH = 350;

// Rows at which the four strips of a full-screen picture are drawn, and their heights.
inline constexpr std::array<int, 4> kStripRows = {0, 91, 181, 271};
inline constexpr std::array<int, 4> kStripHeights = {91, 90, 90, 79};

// The image file of one picture; ArtError when it would not fit the screen or the
// scratch block a picture is loaded into.
std::vector<std::uint8_t> PictureFile(const IndexedImage& picture);

// The glyph-sheet file of a strip of 26 letters A..Z of equal width, each an ImageBlock
// at the start of a 100-byte slot; ArtError when the strip's width is not a multiple of
// 26 or a letter does not fit its slot.
std::vector<std::uint8_t> GlyphSheetFile(const IndexedImage& strip);

// The four strip files of a 640 x 350 picture, top to bottom; ArtError for another size.
std::array<std::vector<std::uint8_t>, 4> StripFiles(const IndexedImage& screen);

// The part of `image` from row `top`, `height` rows high.
IndexedImage CropRows(const IndexedImage& image, int top, int height);

// The data of an image file (the bytes after its 7-byte header, as many as it
// announces), loaded as the game loads it into a block of `blockBytes`; ArtError with
// the loader's text when it is not a complete image file or does not fit the block.
std::vector<std::uint8_t> ReadImageFileData(const std::filesystem::path& path,
                                            std::size_t blockBytes = kScratchBlockBytes);

// The picture of an image file's first ImageBlock.
IndexedImage DecodePictureData(const std::vector<std::uint8_t>& data);

// Why the game cannot draw letter g (0 for "A") of a glyph sheet: its image announces
// more bytes than its 100-byte slot holds (or the sheet ends first), or more pixels than
// the screen has; empty when the letter can be drawn.
std::string GlyphProblem(const std::vector<std::uint8_t>& data, int g);

// The 26 letters of a glyph sheet side by side, each in a cell as wide as the widest;
// ArtError naming the first letter the game cannot draw, so the picture is never larger
// than 26 letters of the screen's size.
IndexedImage GlyphStrip(const std::vector<std::uint8_t>& data);

// Writes the bytes to a temporary file beside `path` and renames it into place.
void WriteFileAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Writes a palette picture as a PNG, through a temporary file like WriteFileAtomically.
void WritePngAtomically(const std::filesystem::path& path, const IndexedImage& picture);

}  // namespace keth::art
