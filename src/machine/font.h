// The 8 x 14 code page 437 font, one table entry per character code: 14 rows of 8
// pixels, the most significant bit leftmost. Generated at build time from a PSF font.
#pragma once

#include <cstdint>

namespace keth {

extern const std::uint8_t kFont8x14[256][14];

}  // namespace keth
