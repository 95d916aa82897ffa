// Building and reading the game's picture files; image files are read with the game's
// own loader, so the tool reports exactly what the game would.
#include "art_files.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "machine/machine.h"
#include "machine/platform_error.h"
#include "machine/quiet_host.h"
#include "png/png_io.h"

namespace keth::art {
namespace {

// The process id in the name keeps two runs that write the same target from sharing a temporary
// file. Staying in the target's directory lets the later rename happen within one file system.
std::filesystem::path TemporaryBeside(const std::filesystem::path& path) {
  std::filesystem::path temp = path;
  temp += ".tmp-" + std::to_string(::getpid());
  return temp;
}

void RemoveQuietly(const std::filesystem::path& path) {
  // The error_code overload does not throw on a failed removal, so the caller's own ArtError is
  // the one the user sees.
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// Last step of both writers: the finished file takes the target's name in one step. If that fails,
// the temporary file is removed and whatever stood at the target stays.
void RenameInto(const std::filesystem::path& temp, const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    RemoveQuietly(temp);
    throw ArtError("cannot write " + path.string() + ": " + ec.message());
  }
}

std::string SizeText(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

std::vector<std::uint8_t> PictureFile(const IndexedImage& picture) {
  if (picture.width > kScreenW || picture.height > kScreenH) {
    throw ArtError("a picture of " + SizeText(picture.width, picture.height) +
                   " pixels does not fit the 640 x 350 screen");
  }
  const std::size_t bytes = ImageBlockBytes(picture.width, picture.height);
  if (bytes > kScratchBlockBytes) {
    throw ArtError("a picture of " + SizeText(picture.width, picture.height) + " pixels takes " +
                   std::to_string(bytes) + " bytes, more than the " +
                   std::to_string(kScratchBlockBytes) + "-byte block it is loaded into");
  }
  return MakeImageFile(EncodeImageBlock(picture));
}

// Does no range check: `top` + `height` must not exceed the image's height, or the iterators run
// past the pixels. StripFiles meets this with its fixed rows, the last strip being 271 + 79 = 350.
IndexedImage CropRows(const IndexedImage& image, int top, int height) {
  IndexedImage out{image.width, height, {}};
  // Pixels lie row by row, so row `top` starts at top * width. For the second strip of a screen
  // that is 91 * 640 = 58240.
  const auto begin = image.pixels.begin() + static_cast<std::ptrdiff_t>(top) * image.width;
  out.pixels.assign(begin, begin + static_cast<std::ptrdiff_t>(height) * image.width);
  return out;
}

std::vector<std::uint8_t> GlyphSheetFile(const IndexedImage& strip) {
  if (strip.width % kGlyphCount != 0) {
    throw ArtError("a glyph strip must hold 26 letters of equal width, but " +
                   std::to_string(strip.width) + " pixels is not a multiple of 26");
  }
  // A strip 130 pixels wide gives letters 5 pixels wide.
  const int letterWidth = strip.width / kGlyphCount;
  if (ImageBlockBytes(letterWidth, strip.height) > kGlyphSlotBytes) {
    throw ArtError("letters of " + SizeText(letterWidth, strip.height) +
                   " pixels do not fit a 100-byte glyph slot");
  }
  // All 26 * 100 = 2600 bytes start as zero, so the rest of a slot behind a short letter stays
  // zero.
  std::vector<std::uint8_t> sheet(kGlyphCount * kGlyphSlotBytes, 0);
  for (int g = 0; g < kGlyphCount; ++g) {
    IndexedImage letter{letterWidth, strip.height, {}};
    // Letter g starts at column g * letterWidth of the strip. With letters 5 wide, "C" (g = 2)
    // takes columns 10 to 14.
    for (int y = 0; y < strip.height; ++y) {
      for (int x = 0; x < letterWidth; ++x)
        letter.pixels.push_back(strip.at(g * letterWidth + x, y));
    }
    const std::vector<std::uint8_t> block = EncodeImageBlock(letter);
    // The copy has no limit of its own. The slot check above keeps it out of the next slot,
    // provided an encoded block is as long as ImageBlockBytes says.
    std::copy(block.begin(), block.end(), sheet.begin() + g * kGlyphSlotBytes);
  }
  return MakeImageFile(sheet);
}

std::array<std::vector<std::uint8_t>, 4> StripFiles(const IndexedImage& screen) {
  if (screen.width != kScreenW || screen.height != kScreenH) {
    throw ArtError("a full-screen picture must be 640 x 350 pixels, not " +
                   SizeText(screen.width, screen.height));
  }
  std::array<std::vector<std::uint8_t>, 4> files;
  // Each strip begins where the one before it ends (0 + 91 = 91, 91 + 90 = 181, 181 + 90 = 271),
  // so no row is lost or doubled. The scratch block limit in PictureFile applies to each strip,
  // not to the whole screen.
  for (std::size_t k = 0; k < 4; ++k) {
    files[k] = PictureFile(CropRows(screen, kStripRows[k], kStripHeights[k]));
  }
  return files;
}

std::vector<std::uint8_t> ReadImageFileData(const std::filesystem::path& path,
                                            std::size_t blockBytes) {
  std::error_code ec;
  // A bare file name has no parent path; making it absolute first gives the loader a folder to
  // work in.
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec || !std::filesystem::is_directory(absolute.parent_path(), ec)) {
    throw ArtError(kPathNotFound);
  }
  const std::string name = absolute.filename().string();
  // The name is passed on as a DOS name, in which these two characters separate directories and
  // the drive.
  if (name.find_first_of("\\:") != std::string::npos) {
    throw ArtError("file names with a backslash or colon cannot be read as the game reads them");
  }
  QuietHost host;
  Machine machine(host, absolute.parent_path(), "");
  std::vector<std::uint8_t> block(blockBytes, 0);
  try {
    // The loader's failure is turned into an ArtError with the same text, so callers have one
    // error type to handle for bad input.
    machine.LoadImageFile(name, block);
  } catch (const PlatformError& error) {
    throw ArtError(error.text());
  }
  // The block has its full capacity whatever the file holds, so the header is read again for the
  // real length. Bytes 5 and 6 hold it, low byte first: 0x28 and 0x0A give 40 + 2560 = 2600, a
  // sheet of 26 slots.
  std::ifstream in(absolute, std::ios::binary);
  std::uint8_t header[kImageFileHeaderBytes] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  block.resize(header[5] | (header[6] << 8));
  return block;
}

IndexedImage DecodePictureData(const std::vector<std::uint8_t>& data) {
  const std::optional<IndexedImage> picture = DecodeImageBlock(data);
  if (!picture) {
    const BlockSize size = ReadBlockSize(data);
    throw ArtError("the data (" + std::to_string(data.size()) +
                   " bytes) is too short for the picture of " + SizeText(size.width, size.height) +
                   " pixels it announces");
  }
  // Callers can therefore count on at least one pixel in each direction.
  if (picture->width == 0 || picture->height == 0) throw ArtError("the picture is empty");
  return *picture;
}

std::string GlyphProblem(const std::vector<std::uint8_t>& data, int g) {
  const std::string letter = "letter " + std::string(1, static_cast<char>('A' + g));
  const std::size_t offset = static_cast<std::size_t>(g) * kGlyphSlotBytes;
  // Testing the offset first keeps the unsigned subtraction from wrapping. With 2550 bytes of
  // data, letter "Z" has offset 2500 and 50 bytes of room; with 2400 bytes it has none.
  const std::size_t room =
      offset < data.size() ? std::min(kGlyphSlotBytes, data.size() - offset) : 0;
  if (room < 4) return letter + " lies past the end of the sheet";
  const BlockSize size = ReadBlockSize(std::span(data).subspan(offset, room));
  const std::string announced =
      letter + " announces " + SizeText(size.width, size.height) + " pixels";
  const std::size_t bytes = ImageBlockBytes(size.width, size.height);
  if (bytes > room) {
    return announced + " (" + std::to_string(bytes) + " bytes), more than the " +
           std::to_string(room) + " bytes of its slot";
  }
  // Fitting the slot does not by itself bound each side, so both are also held to the screen.
  // GlyphStrip relies on this before it allocates its picture.
  if (size.width > kScreenW || size.height > kScreenH)
    return announced + ", more than the 640 x 350 screen";
  return "";
}

IndexedImage GlyphStrip(const std::vector<std::uint8_t>& data) {
  if (data.size() < kGlyphCount * kGlyphSlotBytes) {
    throw ArtError("a glyph sheet holds 26 slots of 100 bytes, but the data is only " +
                   std::to_string(data.size()) + " bytes");
  }
  std::vector<IndexedImage> letters;
  // Starting from 1 gives the strip at least one pixel per cell even if every letter is empty.
  int cellWidth = 1, height = 1;
  for (int g = 0; g < kGlyphCount; ++g) {
    const std::string problem = GlyphProblem(data, g);
    if (!problem.empty()) throw ArtError(problem + "; the game cannot draw it");
    const auto slot =
        std::span<const std::uint8_t>(data).subspan(g * kGlyphSlotBytes, kGlyphSlotBytes);
    // Dereferenced without a test, because GlyphProblem has just established that the announced
    // picture lies within the slot.
    IndexedImage letter = *DecodeImageBlock(slot);
    cellWidth = std::max(cellWidth, letter.width);
    height = std::max(height, letter.height);
    letters.push_back(std::move(letter));
  }
  // The pixels start as index 0, which fills the cell to the right of and below a smaller letter.
  // The width is a multiple of 26, as GlyphSheetFile demands of a strip.
  IndexedImage strip{
      cellWidth * kGlyphCount, height,
      std::vector<std::uint8_t>(static_cast<std::size_t>(cellWidth) * kGlyphCount * height)};
  for (int g = 0; g < kGlyphCount; ++g) {
    for (int y = 0; y < letters[g].height; ++y) {
      for (int x = 0; x < letters[g].width; ++x) {
        strip.pixels[static_cast<std::size_t>(y) * strip.width + g * cellWidth + x] =
            letters[g].at(x, y);
      }
    }
  }
  return strip;
}

void WriteFileAtomically(const std::filesystem::path& path,
                         const std::vector<std::uint8_t>& bytes) {
  const std::filesystem::path temp = TemporaryBeside(path);
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (file == nullptr) throw ArtError("cannot write " + path.string());
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Buffered bytes may reach the disk only at closing, so a full disk can show up here first. The
  // file is closed even after a short write, before it is removed.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    RemoveQuietly(temp);
    throw ArtError("cannot write " + path.string() + " (disk full?)");
  }
  RenameInto(temp, path);
}

void WritePngAtomically(const std::filesystem::path& path, const IndexedImage& picture) {
  const std::filesystem::path temp = TemporaryBeside(path);
  std::string error;
  // The PNG writer gets the temporary path, but messages name the target, the only path the user
  // knows.
  if (!WriteIndexedPng(temp, picture, &error)) {
    RemoveQuietly(temp);
    throw ArtError("cannot write " + path.string() + ": " + error);
  }
  RenameInto(temp, path);
}

}  // namespace keth::art
